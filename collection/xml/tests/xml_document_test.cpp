/*
 * Tests the XML layer from single values up to whole files. The number, Base64 and document tests
 * compare with fixed texts or with the XML library's own functions; the stream tests hold the
 * streaming code against the document layer or the library's SAX2 reader, since both ways must
 * give the same bytes, events and verdicts. The random tests start from fixed seeds, so a failing
 * round comes back on the next run. A global environment is registered before the tests run, and
 * the document tests share a fixture with a temporary file tree and one document.
 */
#include "collection/testing/xml_test_env.h"
#include "collection/xml/XmlBase64.h"
#include "collection/xml/XmlDocument.h"
#include "collection/xml/XmlPlainReader.h"
#include "collection/xml/XmlStreamReader.h"
#include "collection/xml/XmlStreamWriter.h"
#include "collection/xml/XmlText.h"
#include "collection/xml/XmlValue.h"
#include "gp/src/Common/File.h"
#include "gp/src/Common/MemoryFile.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

// Each test gets a fixture of its own, so no file or document carries over from one test to the
// next. Within a test the document is used again and again, and a load there follows whatever the
// one before it left.
class XmlDocumentTest : public ::testing::Test {
protected:
    // Loads text written as a file; the root when there is one.
    bool loadText(const std::string& text, XmlElement& root) {
        tree.put("doc.xml", text);
        // False has two causes, a load that failed or a document without a root; tests that care
        // which one look at document.error() afterwards.
        return document.load(tree.path("doc.xml")) && document.root(root, 0);
    }

    TempTree tree;
    XmlDocument document;
};

// The blanks in the expected texts are part of the file format. A float fills at least 9 places,
// so 0.0 with its 8 characters gets one blank and 120.000000 with 10 gets none; a double fills 15,
// which puts seven blanks before 1.500000. A value that is not a number is written as zero.
TEST(XmlValueTest, NumbersAreWrittenInTheFileFormats) {
    struct Case {
        const char* expected;
        void (*set)(XmlValue&);
    };
    const Case cases[] = {
        {"120.000000", [](XmlValue& v) { v.setFloat(120.0f); }},
        {"       1.500000", [](XmlValue& v) { v.setDouble(1.5); }},
        {"-1", [](XmlValue& v) { v.setInt(-1); }},
        {"-2147483648", [](XmlValue& v) { v.setInt(INT32_MIN); }},
        {" 0.000000", [](XmlValue& v) { v.setFloat(0.0f); }},
        {"-666.000000", [](XmlValue& v) { v.setFloat(-666.0f); }},
        {"123456789.125000", [](XmlValue& v) { v.setDouble(123456789.125); }},
        {" 0.000000", [](XmlValue& v) { v.setFloat(std::numeric_limits<float>::quiet_NaN()); }},
    };
    for (const Case& c : cases) {
        XmlValue value;
        c.set(value);
        EXPECT_STREQ(value.value(), c.expected);
    }
}

// One text is read both as a whole number and as a fraction, and the two may differ. "1e999" is 1
// as an integer, because reading stops at the letter, but 0 as a double, because a value out of
// range must not turn into infinity. "128,5" ends at the comma both ways.
TEST(XmlValueTest, NumbersAreReadAsTheCLibraryReadsThemInTheCLocale) {
    struct Case {
        const char* text;
        int32_t asInt;
        double asDouble;
    };
    const Case cases[] = {
        {"       1.500000", 1, 1.5},               // leading blanks of "%15f"
        {"  120.000000", 120, 120.0},              // "%9f"
        {"08", 8, 8.0},                            // decimal, never octal
        {"+7x", 7, 7.0},                           // a sign, then digits up to the first other character
        {"abc", 0, 0.0},                           // not a number
        {"", 0, 0.0},                              //
        {"99999999999", INT32_MAX, 99999999999.0}, // clamped, never wrapped
        {"-99999999999", INT32_MIN, -99999999999.0},
        {"nan", 0, 0.0}, // no poisoned positions
        {"1e999", 1, 0.0},
        {"128,5", 128, 128.0},
    };
    for (const Case& c : cases) {
        XmlValue value;
        value.setValue(c.text);
        EXPECT_EQ(value.toInt(), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(value.toDouble(), c.asDouble) << c.text;
    }
    // A value never set and a value set from null are told apart: the first has no text at all,
    // the second has an empty one. Both conversions must cope with the first.
    XmlValue unset;
    EXPECT_EQ(unset.value(), nullptr);
    EXPECT_EQ(unset.toInt(), 0);
    unset.setValue(nullptr);
    EXPECT_STREQ(unset.value(), "");
}

TEST(XmlValueTest, NumbersIgnoreTheUserLocale) {
    // A locale with a decimal comma, made for the test when the system has none installed.
    TempTree tree;
    // The C library looks at this variable when setlocale runs, so it must be set before that call
    // and can be removed right after it. Whether localedef succeeded is not asked here; the answer
    // of setlocale decides if the test can go on.
    setenv("LOCPATH", tree.root().c_str(), 1);
    runProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", tree.native("de_DE.utf8")});
    bool found = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    if (!found) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    char check[16];
    // Proves that the locale in force really changes printing. Without this the expectations below
    // would hold just as well if the comma had never been active, and the test would show nothing.
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    EXPECT_STREQ(check, "1,5") << "the locale is active";
    XmlValue value;
    value.setDouble(1.5);
    EXPECT_STREQ(value.value(), "       1.500000");
    value.setFloat(128.5f);
    EXPECT_STREQ(value.value(), "128.500000");
    value.setValue("128.5");
    EXPECT_DOUBLE_EQ(value.toDouble(), 128.5);
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // expectations above do not leave the function when they fail, so this line is reached; the
    // skip leaves earlier, but then setlocale has changed nothing.
    std::setlocale(LC_ALL, "C");
}

TEST(XmlBase64Test, FingerprintsKeepTheirStoredForm) {
    std::vector<uint8_t> zeros(256, 0);
    std::string text = base64Encode(zeros.data(), zeros.size());
    // 256 bytes are 85 groups of three and one byte over: 340 characters and 2 more make 342. The
    // two padding signs that would complete the last group are not stored.
    EXPECT_EQ(text, std::string(342, 'A'));

    // Filled with something other than the expected zeros, so that a decoder that reports success
    // without writing is caught.
    std::vector<uint8_t> buffer(256, 0xEE);
    EXPECT_TRUE(base64Decode(text.c_str(), buffer.data(), 256));
    EXPECT_EQ(buffer, zeros);
    std::vector<uint8_t> small(255, 0xEE);
    EXPECT_FALSE(base64Decode(text.c_str(), small.data(), 255));
    EXPECT_EQ(small, std::vector<uint8_t>(255, 0xEE)) << "a failed decode leaves the buffer alone";

    // Every length round-trips (padding is cut and put back as the length needs), and a long text
    // (more than one line of the library's output) has no line feeds.
    for (size_t length : {1, 2, 3, 4, 5, 100, 256}) {
        std::vector<uint8_t> bytes(length);
        // The factor is odd, so the 256 bytes of the longest case are all different and a byte
        // that is lost or moved shows.
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        std::string encoded = base64Encode(bytes.data(), length);
        EXPECT_EQ(encoded.find_first_of("\n="), std::string::npos) << length;
        std::vector<uint8_t> back(length, 0);
        ASSERT_TRUE(base64Decode(encoded.c_str(), back.data(), length)) << length;
        EXPECT_EQ(back, bytes) << length;
        // A text that already carries its padding decodes the same.
        std::string padded = encoded + std::string((4 - encoded.size() % 4) % 4, '=');
        // For length 100 the encoded text has 134 characters, 2 over a multiple of four, so two
        // signs were added. The outer remainder in that sum keeps a text that is already a
        // multiple of four from getting four of them.
        ASSERT_TRUE(base64Decode(padded.c_str(), back.data(), length)) << length;
        EXPECT_EQ(back, bytes);
    }
    // A single character carries six bits and cannot make a byte; the other two hold characters
    // outside the alphabet, once alone and once among good ones. A refusal must leave the buffer
    // as it was.
    for (const char* bad : {"A", "!!!!", "AB*D"}) {
        std::vector<uint8_t> untouched(16, 0x55);
        EXPECT_FALSE(base64Decode(bad, untouched.data(), 16)) << bad;
        EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0x55));
    }
    // About a million characters would decode to 786432 bytes, far more than the 256 offered, so
    // the text must be refused without writing past the buffer.
    std::string huge(1 << 20, 'A');
    EXPECT_FALSE(base64Decode(huge.c_str(), buffer.data(), 256));
}

// What the XML library's encoder gives, with its line breaks and padding cut, is what is stored: the
// encoder must give the same text for every length.
TEST(XmlBase64Test, EncodingAgreesWithTheXmlLibrary) {
    using namespace XERCES_CPP_NAMESPACE;
    std::mt19937 random(5);
    // Padding depends on the length modulo three, and this range meets each remainder a hundred
    // times.
    for (size_t length = 1; length <= 300; ++length) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
        XMLSize_t encodedLength = 0;
        XMLByte* encoded = Base64::encode(bytes.data(), length, &encodedLength);
        ASSERT_NE(encoded, nullptr);
        // The text is copied first, because the library's buffer goes back on the next line. It
        // was allocated by the library's memory manager and must be released by the same one, not
        // by delete or free.
        std::string expected(reinterpret_cast<const char*>(encoded), encodedLength);
        XMLPlatformUtils::fgMemoryManager->deallocate(encoded);
        expected.erase(std::remove(expected.begin(), expected.end(), '\n'), expected.end());
        while (!expected.empty() && expected.back() == '=')
            expected.pop_back();
        ASSERT_EQ(base64Encode(bytes.data(), length), expected) << length;
    }
}

// The XML library's reading of a stored fingerprint, as the decoder has always been called: the reference
// for base64Decode, which decodes without the library.
bool libraryDecode(const std::string& text, std::vector<uint8_t>& buffer) {
    using namespace XERCES_CPP_NAMESPACE;
    // base64Decode gets its text as a zero-terminated string, so the reference stops at the first
    // zero as well.
    std::string padded = text.substr(0, text.find('\0'));
    while (!padded.empty() && padded.back() == '=')
        padded.pop_back();
    // A rough bound taken before decoding, so that an overlong text costs nothing. 342 characters
    // for 256 bytes pass, as 85 is not above 86; the exact comparison follows once the decoded
    // length is known.
    if (padded.size() / 4 > buffer.size() / 3 + 1) return false;
    while (padded.size() % 4 != 0)
        padded += '=';
    XMLSize_t length = 0;
    XMLByte* decoded = Base64::decode(reinterpret_cast<const XMLByte*>(padded.c_str()), &length,
                                      XMLPlatformUtils::fgMemoryManager, Base64::Conf_RFC2045);
    // The decoded bytes go into the buffer only when all of them fit, so a refused text leaves it
    // untouched. The library's memory is given back in either case.
    bool fits = decoded != nullptr && length <= buffer.size();
    if (fits) std::copy(decoded, decoded + length, buffer.begin());
    if (decoded != nullptr) XMLPlatformUtils::fgMemoryManager->deallocate(decoded);
    return fits;
}

TEST(XmlBase64Test, DecodingAgreesWithTheXmlLibrary) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(99);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    int decoded = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // A quarter of the texts have 340 to 345 characters, around the 342 that a 256-byte value
        // takes, and the others have at most 13, where the rules for the last group matter most.
        const size_t length = pick(4) == 0 ? 340 + pick(6) : pick(14);
        for (size_t i = 0; i < length; ++i) {
            // Three of forty values bring in a padding sign, white space or a foreign character,
            // each in a place of its own choosing. The rest come from the alphabet, so that many
            // texts still decode.
            const size_t kind = pick(40);
            if (kind == 0)
                text += '=';
            else if (kind == 1)
                text += " \t\r\n"[pick(4)];
            else if (kind == 2)
                text += static_cast<char>(pick(2) ? '!' : '\xc3');
            else
                text += alphabet[pick(alphabet.size())];
        }
        // Sizes from 0 to 11 are often too small for the text, which tests the refusal for lack of
        // room as well as the decoding itself.
        const size_t size = pick(3) == 0 ? 256 : pick(12);
        // Both buffers begin with the same filler. Comparing them whole after each round therefore
        // also finds bytes written by a failed decode or behind the end of a short result.
        std::vector<uint8_t> expected(size, 0x5A), got(size, 0x5A);
        const bool reference = libraryDecode(text, expected);
        ASSERT_EQ(base64Decode(text.c_str(), got.data(), size), reference)
            << "\"" << text << "\" into " << size;
        ASSERT_EQ(got, expected) << "\"" << text << "\"";
        decoded += reference ? 1 : 0;
    }
    EXPECT_GT(decoded, 1000) << "the cases must decode often enough to compare bytes";
}

TEST_F(XmlDocumentTest, AttributesAndTextsAreReadAsTheFileHoldsThem) {
    XmlElement root;
    ASSERT_TRUE(loadText("<?xml version=\"1.0\"?>\n<A EMPTY=\"\" N=\"5\"><B>text</B><C><D/></C>"
                         "<E>one<!-- split -->two</E><F/></A>",
                         root));
    EXPECT_TRUE(root.isNamed("A"));
    XmlValue value;
    EXPECT_TRUE(root.getAttribute("EMPTY", value));
    EXPECT_STREQ(value.value(), "");
    EXPECT_TRUE(root.getAttribute("N", value));
    EXPECT_EQ(value.toInt(), 5);
    EXPECT_FALSE(root.getAttribute("MISSING", value));

    // An element with children but no text of its own reads as "", and so does E, whose text is
    // broken up by a comment: its parts are not joined.
    const char* expected[][2] = {{"B", "text"}, {"C", ""}, {"E", ""}, {"F", ""}};
    XmlElement child = root;
    ASSERT_TRUE(child.firstChild());
    for (auto& e : expected) {
        std::string name, text;
        child.getName(name);
        child.getText(text);
        EXPECT_EQ(name, e[0]);
        EXPECT_EQ(text, e[1]) << name;
        bool more = child.nextElement();
        // e refers into the table, so comparing addresses tells whether this is the last row; only
        // there may the step to the next sibling fail.
        EXPECT_EQ(more, &e != &expected[3]);
    }
    // The failed step to a next element has left child on F, so going up from it reaches A, then
    // the document node, and then nothing.
    EXPECT_TRUE(child.toParent());
    EXPECT_TRUE(child.isNamed("A"));
    EXPECT_TRUE(child.toParent()); // the document node
    EXPECT_FALSE(child.toParent());
    XmlElement none;
    EXPECT_FALSE(none.firstChild());
    EXPECT_FALSE(none.nextElement());
    EXPECT_FALSE(none.toParent());
}

TEST_F(XmlDocumentTest, TheRootIsTheDocumentElementBehindADocumentType) {
    XmlElement root;
    // A comment and a document type with an external DTD come before the document element. Index 0
    // must pass over both, and the load must succeed without the DTD.
    ASSERT_TRUE(loadText("<?xml version=\"1.0\"?>\n<!-- a comment -->\n<!DOCTYPE plist PUBLIC "
                         "\"-//Apple//DTD PLIST 1.0//EN\" \"http://127.0.0.1:9/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\"><dict/></plist>",
                         root));
    EXPECT_TRUE(root.isNamed("plist"));
    XmlElement second;
    EXPECT_FALSE(document.root(second, 1));
}

TEST_F(XmlDocumentTest, DamagedOrHostileFilesFailToLoad) {
    // Each entity holds the one before it ten times: a is 10 characters, b 100, and i, the ninth,
    // would be a thousand million from a text of under a thousand.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
        "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">"
        "]><l>&i;</l>";
    // No nesting here, so a limit on depth would not help: one entity of 100000 characters, used
    // ten times, makes a million. It is the size of the entity text that has to stop it.
    const std::string quadratic = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"" +
                                  std::string(100000, 'a') + "\">]><l>&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;</l>";
    const std::string cases[] = {
        "<QXL VERSION=\"5\"><PLAYLIST TITLE=\"x\"><ENTRY TITLE=\"a\"/><ENTRY TI", // truncated
        "<QXL VERSION=\"5\"><PLAYLIST></QXL>",                                    // mismatched
        "not xml at all",
        "",
        "<A>\x01</A>",
        laughs,
        quadratic,
    };
    for (const std::string& text : cases) {
        XmlElement root;
        EXPECT_FALSE(loadText(text, root)) << text.substr(0, 60);
        EXPECT_FALSE(document.error().empty());
        // Besides failing, a load must leave no root behind, so that a caller that ignores the
        // result finds nothing to work on.
        EXPECT_FALSE(document.root(root, 0));
    }
    EXPECT_FALSE(document.load(tree.path("missing.xml")));
}

TEST_F(XmlDocumentTest, ExternalEntitiesAreNeverFetched) {
    tree.put("secret.txt", "SECRET");
    const std::string secret = tree.native("secret.txt");
    // Four ways to name a file from inside a document: an entity with a file URL, one with a bare
    // path, an external DTD, and a parameter entity used within the internal part. The marker word
    // from the file must not turn up in the element's text.
    const std::string texts[] = {
        "<!DOCTYPE A [<!ENTITY x SYSTEM \"file://" + secret + "\">]><A T=\"1\">&x;</A>",
        "<!DOCTYPE A [<!ENTITY x SYSTEM \"" + secret + "\">]><A T=\"1\">&x;</A>",
        "<!DOCTYPE A SYSTEM \"file://" + secret + "\"><A T=\"1\">x</A>",
        "<!DOCTYPE A [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><A T=\"1\">x</A>",
    };
    for (const std::string& text : texts) {
        XmlElement root;
        // The entity reads as empty and the DTD is skipped; the rest of the document stands.
        ASSERT_TRUE(loadText(text, root)) << document.error();
        XmlValue value;
        EXPECT_TRUE(root.getAttribute("T", value));
        std::string content;
        root.getText(content);
        EXPECT_EQ(content.find("SECRET"), std::string::npos) << text;
    }
}

TEST_F(XmlDocumentTest, TextsOfEveryScriptSurviveASaveUnderTheCLocale) {
    std::setlocale(LC_ALL, "C");
    const std::string texts[] = {"é ß 日本 😀", "\"quoted\" & <tagged> 'x'", std::string(1100, 'x') + "end",
                                 "tab\tand\nline", "  leading and trailing  "};
    ASSERT_TRUE(document.create("R"));
    XmlElement root;
    ASSERT_TRUE(document.root(root, 0));
    for (size_t i = 0; i < std::size(texts); ++i) {
        XmlElement child;
        // Every text goes in twice, as the content of an element and as an attribute value,
        // because the two are escaped by different rules.
        ASSERT_TRUE(root.appendChild("C", texts[i].c_str(), &child));
        XmlValue value;
        value.setValue(texts[i].c_str());
        child.setAttribute("V", value);
    }
    Path file = qxlPath(tree, "out.xml");
    ASSERT_TRUE(document.save(file)) << document.error();
    ASSERT_TRUE(document.load(file)) << document.error();
    ASSERT_TRUE(document.root(root, 0));
    ASSERT_TRUE(root.firstChild());
    for (const std::string& text : texts) {
        XmlValue value;
        // After firstChild this variable stands on a child and not on the root; nextElement at the
        // end of the loop body moves it on in step with the texts.
        ASSERT_TRUE(root.getAttribute("V", value));
        EXPECT_EQ(value.text(), text);
        std::string content;
        root.getText(content);
        // Content is compared just for texts that begin with something other than a blank. The one
        // with leading blanks is compared as an attribute value alone.
        if (text.find_first_not_of(' ') == 0) {
            EXPECT_EQ(content, text);
        }
        root.nextElement();
    }
    const std::string bytes = tree.read("out.xml");
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << "line feeds only";
    EXPECT_NE(bytes.find("日本"), std::string::npos) << "written as UTF-8, not as references";
}

TEST_F(XmlDocumentTest, OldLatin1AndControlBytesBecomeCharacters) {
    ASSERT_TRUE(document.create("R"));
    XmlElement root;
    ASSERT_TRUE(document.root(root, 0));
    XmlValue value;
    // E4 opens a three-byte sequence, but the r after it is no continuation byte, so it is taken
    // alone as a Latin-1 character. The control byte at the end has no place in XML and turns into
    // U+FFFD.
    value.setValue("M\xE4rz\x01");
    root.setAttribute("V", value);
    Path file = qxlPath(tree, "latin.xml");
    ASSERT_TRUE(document.save(file)) << document.error();
    ASSERT_TRUE(document.load(file));
    ASSERT_TRUE(document.root(root, 0));
    ASSERT_TRUE(root.getAttribute("V", value));
    EXPECT_EQ(value.text(), "M\u00e4rz\ufffd");
}

TEST_F(XmlDocumentTest, AFailedSaveLeavesTheOldFile) {
    tree.put("keep.xml", "<OLD/>");
    ASSERT_TRUE(document.create("NEW"));
    // A path straight from the tree carries no file type, while qxlPath gives one that save
    // accepts. The three refusals come first and the old content is looked at after them, before a
    // save that succeeds replaces it.
    Path untyped = tree.path("keep.xml");
    EXPECT_FALSE(document.save(untyped)) << "a path without a type is refused";
    tree.makeFolder("folder.xml");
    EXPECT_FALSE(document.save(qxlPath(tree, "folder.xml")));
    EXPECT_FALSE(document.save(qxlPath(tree, "no/such/folder/x.xml")));
    EXPECT_EQ(tree.read("keep.xml"), "<OLD/>");
    ASSERT_TRUE(document.save(qxlPath(tree, "keep.xml")));
    EXPECT_NE(tree.read("keep.xml").find("<NEW/>"), std::string::npos);

    // A document that was neither created nor loaded has nothing to save and no root. A name with
    // a blank in it is no XML name, so create must refuse it.
    XmlDocument empty;
    EXPECT_FALSE(empty.save(qxlPath(tree, "keep.xml")));
    XmlElement root;
    EXPECT_FALSE(empty.root(root, 0));
    EXPECT_FALSE(empty.create("bad name"));
}

TEST_F(XmlDocumentTest, XmllintAcceptsWhatIsWritten) {
    ASSERT_TRUE(document.create("QXL"));
    XmlElement root;
    ASSERT_TRUE(document.root(root, 0));
    XmlElement child;
    root.appendChild("C", "é & 日本 <x>", &child);
    XmlValue value;
    // The Latin-1 byte stands at the very end, where it looks like the start of a sequence for
    // which no bytes are left.
    value.setValue("\"q\" \x01 \xE4");
    child.setAttribute("V", value);
    ASSERT_TRUE(document.save(qxlPath(tree, "lint.xml")));
    // An outside parser gives the verdict here, so that an error shared by the program's writer
    // and reader would still show. -1 means that the tool is absent, which skips the test instead
    // of failing it.
    int verdict = xmllint(tree.native("lint.xml"));
    if (verdict == -1) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(verdict, 0);
}

// Gathers what a stream read hands out: every attribute value and every text.
class Gatherer : public XmlStreamHandler {
public:
    void startElement(const XmlStreamElement& element) override {
        std::string value;
        // Covers the attribute names the test documents use. The value is added just when the
        // attribute exists; otherwise the string could still hold the one before.
        for (const char* name : {"T", "A", "B"})
            if (element.attribute(name, value)) seen += value;
        ++elements;
    }
    void endElement() override {}
    void characters(const char16_t* text, size_t length) override {
        // The characters come with a length and no terminator, which xmlToLocal needs, hence the
        // copy. A surrogate pair cut between two calls is not joined here, which makes no
        // difference to a search for an ASCII word.
        seen += xmlToLocal(reinterpret_cast<const XMLCh*>(std::u16string(text, length).c_str()));
    }
    void otherNode() override {}

    std::string seen;
    int elements = 0;
};

TEST_F(XmlDocumentTest, TheStreamReaderIsHardenedAsTheDocumentIs) {
    tree.put("secret.txt", "SECRET");
    const std::string secret = tree.native("secret.txt");
    // Smaller than the nest of entities in the document test: e stands for 100000 characters, and
    // even that must be refused.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "]><l>&e;</l>";
    struct Case {
        std::string text;
        bool reads;
    };
    // In the cases marked true that name an outside file the reference reads as empty, so the file
    // is still accepted. The entity of 5000 characters is used once, inside an attribute value,
    // and its length alone must end the read.
    const Case cases[] = {
        {"<QXL VERSION=\"5\"><PLAYLIST TITLE=\"x\"><ENTRY TITLE=\"a\"/><ENTRY TI", false},
        {"<QXL VERSION=\"5\"><PLAYLIST></QXL>", false},
        {"not xml at all", false},
        {"", false},
        {"<A>\x01</A>", false},
        {laughs, false},
        {"<!DOCTYPE A [<!ENTITY x \"" + std::string(5000, 'x') + "\">]><A T=\"&x;\"/>", false},
        {"<!DOCTYPE A [<!ENTITY x SYSTEM \"file://" + secret + "\">]><A T=\"1\">&x;</A>", true},
        {"<!DOCTYPE A [<!ENTITY x SYSTEM \"" + secret + "\">]><A T=\"1\">[&x;]</A>", true},
        {"<!DOCTYPE A SYSTEM \"file://" + secret + "\"><A T=\"1\">x</A>", true},
        {"<!DOCTYPE A [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><A T=\"1\">x</A>", true},
        {"<A T=\"1\"><B A=\"2\">text</B></A>", true},
    };
    for (const Case& c : cases) {
        tree.put("doc.xml", c.text);
        XmlStreamReader reader;
        Gatherer gathered;
        const bool read = reader.read(tree.path("doc.xml"), gathered);
        EXPECT_EQ(read, c.reads) << c.text.substr(0, 80);
        // The same file goes through the document layer, so a limit changed in one of the two and
        // not in the other fails here even where the table still agrees with one.
        EXPECT_EQ(read, document.load(tree.path("doc.xml"))) << "both layers agree: " << c.text.substr(0, 80);
        EXPECT_EQ(read, reader.error().empty()) << reader.error();
        EXPECT_EQ(gathered.seen.find("SECRET"), std::string::npos) << c.text.substr(0, 80);
    }
    Gatherer none;
    XmlStreamReader reader;
    EXPECT_FALSE(reader.read(tree.path("missing.xml"), none));
    EXPECT_EQ(none.elements, 0);
}

// Random documents built as the program's writers build them, plus text nodes anywhere: the stream
// writer must write the bytes the document layer's serialiser writes for them.
TEST_F(XmlDocumentTest, TheStreamWriterWritesTheBytesOfTheDocumentLayer) {
    const char* const names[] = {"A", "B", "C_D", "ENTRY", "x"};
    // Covers what the two kinds of escaping treat differently, and what the conversion changes: a
    // Latin-1 byte, a control byte, U+FFFE and an encoded surrogate, next to good sequences of two
    // and four bytes.
    const char* const pieces[] = {"a",
                                  " ",
                                  "\t",
                                  "\n",
                                  "\r",
                                  "&",
                                  "<",
                                  ">",
                                  "\"",
                                  "'",
                                  "]]>",
                                  "\xc3\xa9",
                                  "\xe4",
                                  "\x01",
                                  "\xf0\x9f\x8e\xb5",
                                  "\xef\xbf\xbe",
                                  "\xed\xa0\x80",
                                  "  \n  "};
    std::mt19937 random(7);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto text = [&] {
        std::string out;
        for (size_t i = pick(6); i > 0; --i)
            out += pieces[pick(std::size(pieces))];
        // White space alone steers where the writer breaks lines, so a quarter of the texts are
        // made of it. The start is at most 3 in a text of four characters, so substr cannot throw;
        // the result may be empty, which is a case of its own.
        if (pick(4) == 0) out = std::string(" \n\r\t").substr(pick(4), pick(4)); // white space alone
        return out;
    };
    using namespace XERCES_CPP_NAMESPACE;
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(document.create("ROOT"));
        XmlElement root;
        ASSERT_TRUE(document.root(root, 0));
        Path streamed = tree.path("streamed.xml");
        streamed.setType(qxlPlaylistFileType);
        File out;
        // The stream is declared before the writer and so outlives it, as the writer requires.
        ASSERT_TRUE(out.open(streamed, FileMode::Write));
        XmlStreamWriter writer(out);
        writer.startElement("ROOT");
        // Builds the same element in both, with children to the depth given.
        std::function<void(XmlElement&, int)> fill = [&](XmlElement& element, int depth) {
            // Up to four names out of five may repeat, so this also tests that a later value
            // replaces the earlier one alike in both layers.
            for (size_t i = pick(4); i > 0; --i) {
                const char* name = names[pick(std::size(names))];
                const std::string value = text();
                element.setAttribute(name, value);
                writer.attribute(name, value);
            }
            for (size_t i = depth > 0 ? pick(5) : 0; i > 0; --i) {
                if (pick(3) == 0) {
                    const std::string content = text();
                    // The text node is made directly on the library's node, so that it can stand
                    // before, between and after child elements. Two may follow each other, and the
                    // writer must treat them as separate nodes.
                    DOMNode* node = element.node();
                    node->appendChild(
                        node->getOwnerDocument()->createTextNode(xmlChars(xmlFromLocal(content))));
                    writer.text(content);
                    continue;
                }
                const char* name = names[pick(std::size(names))];
                XmlElement child;
                // A fatal assertion returns from the function it stands in, which is this lambda
                // and not the test; the rest of the round still runs.
                ASSERT_TRUE(element.appendChild(name, nullptr, &child));
                // The writer keeps the pointer until the element ends. The names are literals, so
                // it stays valid however deep the calls below go.
                writer.startElement(name);
                fill(child, depth - 1);
                writer.endElement();
            }
        };
        fill(root, 4);
        writer.endElement();
        ASSERT_TRUE(writer.finish());
        // The file is closed before its bytes are read back below, as they may still be on their
        // way until then.
        ASSERT_TRUE(out.close());
        Path saved = tree.path("saved.xml");
        saved.setType(qxlPlaylistFileType);
        ASSERT_TRUE(document.save(saved));
        ASSERT_EQ(tree.read("streamed.xml"), tree.read("saved.xml")) << "round " << round;
    }
}

// The events of a document written out as one text: elements with their attributes in order, text nodes
// whole (the pieces of one node joined), and the nodes the quick reading never takes.
class EventText : public XmlStreamHandler {
public:
    void startDocument() override {
        // The reader may begin a file again from its start, so everything heard up to then is
        // dropped, a text still being gathered included.
        out.clear();
        pending_.clear();
        inText_ = false;
    }
    void startElement(const XmlStreamElement& element) override {
        // Whatever is not text ends the text node before it. The pending text must be written out
        // first, or it would appear behind an event that came after it.
        endText();
        // The names a document of the test may use; the element is asked for each, as readers ask.
        static const char* const names[] = {"A", "B", "ENTRY", "x_y.z-1", "T", "V"};
        // A name missing from the list leaves the bare sign without a name. Both sides of a
        // comparison come through this class, so they still match each other.
        out += "<";
        for (const char* name : names)
            if (element.isNamed(name)) out += name;
        for (const char* name : names) {
            std::string value;
            if (element.attribute(name, value)) out += std::string(" ") + name + "=[" + value + "]";
        }
        out += ">";
    }
    void endElement() override {
        endText();
        out += "</>";
    }
    void characters(const char16_t* text, size_t length) override {
        if (!inText_) out += "T[";
        inText_ = true;
        // The pieces are gathered as 16-bit units and converted in endText, because a piece may
        // end inside a surrogate pair; converted one by one, the halves would become two U+FFFD.
        // The mark is written at once, so a node split into many pieces opens once.
        pending_.append(text, length);
    }
    void otherNode() override {
        endText();
        out += "#";
    }
    std::string finish() {
        endText();
        return out;
    }

    std::string out;

private:
    void endText() {
        if (!inText_) return;
        out += xmlToLocal(reinterpret_cast<const XMLCh*>(pending_.c_str())) + "]";
        pending_.clear();
        inText_ = false;
    }
    std::u16string pending_;
    bool inText_ = false;
};

// The same events as the XML library's own SAX2 reader gives them, for the verdict to compare with.
class LibraryEvents : public XERCES_CPP_NAMESPACE::DefaultHandler {
public:
    explicit LibraryEvents(EventText& into) : into_(into) {}
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const name,
                      const XERCES_CPP_NAMESPACE::Attributes& attributes) override {
        std::vector<std::string> names, values;
        for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
            names.push_back(xmlToLocal(attributes.getQName(i)));
            values.push_back(xmlToLocal(attributes.getValue(i)));
        }
        // The views point into the strings above, so they are made after both vectors are
        // complete. Made in the first loop they would dangle as soon as a vector grew and moved
        // its strings.
        std::vector<XmlStreamAttribute> views;
        for (size_t i = 0; i < names.size(); ++i)
            views.push_back({names[i], values[i]});
        const std::string own = xmlToLocal(name);
        into_.startElement(XmlStreamElement(own, views.data(), views.size()));
        ++depth_;
    }
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        --depth_;
        into_.endElement();
    }
    void characters(const XMLCh* const text, const XMLSize_t length) override {
        // Brings the library's events to the rules of XmlStreamHandler: nothing from outside the
        // document element, no characters of a CDATA section, and no empty pieces, which would
        // open a text node that is not there.
        if (depth_ > 0 && !inCdata_ && length > 0) into_.characters(text, length);
    }
    void processingInstruction(const XMLCh* const, const XMLCh* const) override { other(); }
    void comment(const XMLCh* const, const XMLSize_t) override { other(); }
    void startCDATA() override {
        // The section itself is reported as a node before its characters are shut off.
        other();
        inCdata_ = true;
    }
    void endCDATA() override { inCdata_ = false; }
    // Recorded and not thrown, so the parse call itself may return normally; libraryReads has to
    // look at the flag afterwards.
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException&) override { failed = true; }
    void error(const XERCES_CPP_NAMESPACE::SAXParseException&) override { failed = true; }

    bool failed = false;

private:
    void other() {
        if (depth_ > 0) into_.otherNode();
    }
    EventText& into_;
    int depth_ = 0;
    bool inCdata_ = false;
};

// The library's verdict on a text and, when it reads it, its events.
bool libraryReads(const std::string& text, std::string& events) {
    using namespace XERCES_CPP_NAMESPACE;
    std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
    // Without validation a document needs no DTD to be accepted, and without namespaces a name
    // such as a:b counts as an ordinary name though its prefix is never declared.
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    EventText gathered;
    LibraryEvents handler(gathered);
    reader->setContentHandler(&handler);
    // Comments and CDATA sections come through the lexical handler and not the content handler, so
    // the same object is registered for both.
    reader->setLexicalHandler(&handler);
    reader->setErrorHandler(&handler);
    // The last argument leaves the bytes with the caller, so text must live until the parse is
    // over.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "doc", false);
    try {
        reader->parse(source);
    } catch (...) {
        return false;
    }
    // Also filled when the flag says the text is bad, but then with the part before the error;
    // callers use it on a true result only.
    events = gathered.finish();
    return !handler.failed;
}

// Random documents of the plain form and near it, many with a byte changed: whatever the quick reading takes
// must be well-formed to the library and give the library's events, at every buffer size (tokens cut
// anywhere); and the stream reader, which falls back on the library for the rest, must give the library's
// verdict and events on every one.
TEST_F(XmlDocumentTest, TheQuickReadingTakesOnlyWhatTheLibraryReadsAndReadsItAlike) {
    const char* const declarations[] = {"",
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n",
                                        "<?xml version='1.0'?>",
                                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n",
                                        "<?xml  version = \"1.0\"  standalone='yes'?>",
                                        "<?xml version=\"1.1\"?>",
                                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                                        "<?xml version=\"1.0\"encoding=\"UTF-8\"?>",
                                        "<?xml version=\"1.0\" standalone=\"no\" encoding=\"UTF-8\"?>",
                                        "\xEF\xBB\xBF",
                                        "\xEF\xBB\xBF<?xml version=\"1.0\"?>",
                                        " <?xml version=\"1.0\"?>",
                                        "<!-- before -->",
                                        "<!DOCTYPE A>",
                                        "\n \t"};
    // The first six are names in plain ASCII, and the usual choice draws from them alone. Behind
    // them stand a name with a prefix, one outside ASCII, one that begins with a digit, and an
    // empty one.
    const char* const names[] = {"A", "B", "ENTRY", "x_y.z-1", "T", "V", "a:b", "\xC3\xA9", "1A", ""};
    // Pieces of attribute values and texts: those the plain form carries, and those it leaves to the library
    // or that are errors.
    const char* const plain[] = {"a",
                                 "Title 1",
                                 " ",
                                 "\t",
                                 "\n",
                                 "\r",
                                 "\r\n",
                                 "&amp;",
                                 "&lt;",
                                 "&gt;",
                                 "&quot;",
                                 "&apos;",
                                 "&#10;",
                                 "&#x9;",
                                 "&#xD;",
                                 "&#65;",
                                 "&#x1F600;",
                                 ">",
                                 "]]",
                                 "]",
                                 "\xC3\xA9",
                                 "\xE6\x97\xA5",
                                 "\xF0\x9F\x98\x80",
                                 "\xEF\xBF\xBD",
                                 "&#x0000041;",
                                 "\xC2\xA0",
                                 "\xE2\x80\xA8"};
    const char* const doubtful[] = {"&#0;",
                                    "&#xFFFE;",
                                    "&#x85;",
                                    "&#xD800;",
                                    "&nbsp;",
                                    "&",
                                    "<",
                                    "'",
                                    "\"",
                                    "]]>",
                                    "&#X41;",
                                    "&#;",
                                    "&amp",
                                    "&#x110000;",
                                    "\xC2\x85",
                                    "\xEF\xB7\x90",
                                    "\xEF\xBF\xBE",
                                    "\xFF",
                                    "\xC3",
                                    "\x80",
                                    "\xC0\x80",
                                    "\xED\xA0\x80",
                                    "\x01",
                                    "\x7F",
                                    "\xF4\x90\x80\x80"};
    const char* const nodes[] = {"<!-- c -->", "<![CDATA[x]]>", "<?pi x?>", "<B/>", "<B></B >", "</B>"};
    std::mt19937 random(31);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto piecesOf = [&](size_t most) {
        std::string out;
        for (size_t i = pick(most + 1); i > 0; --i)
            out += pick(80) == 0 ? doubtful[pick(std::size(doubtful))] : plain[pick(std::size(plain))];
        return out;
    };
    auto name = [&] { return std::string(pick(25) == 0 ? names[pick(std::size(names))] : names[pick(6)]); };
    std::function<std::string(int)> element = [&](int depth) {
        const std::string own = name();
        std::string out = "<" + own;
        // At most three attributes are taken from consecutive places among six names, so they
        // differ: with first 4 and i running 3, 2, 1 the places are 1, 0 and 5.
        const size_t first = pick(6);
        for (size_t i = pick(4); i > 0; --i) {
            // Each name once, but now and then one again.
            const std::string attribute = pick(30) == 0 ? name() : names[(first + i) % 6];
            const char quote = pick(4) == 0 ? '\'' : '"';
            // One time in forty no space is put before the attribute, which is an error between
            // two attributes and, for the first one, runs its name into that of the element.
            out += pick(40) == 0 ? "" : pick(5) == 0 ? " \r\n " : " ";
            out += attribute + (pick(6) == 0 ? " = " : "=") + quote + piecesOf(4) + quote;
        }
        if (depth == 0 || pick(4) == 0) return out + (pick(10) == 0 ? " />" : "/>");
        out += pick(10) == 0 ? " >" : ">";
        for (size_t i = pick(4); i > 0; --i) {
            // Half of the children are elements. Of the other half all but one in twelve are
            // texts; the remainder is a comment, a section, an instruction, a small element or a
            // stray end tag that upsets the nesting.
            const size_t kind = pick(8);
            if (kind < 4)
                out += element(depth - 1);
            else if (kind < 7 || pick(3) != 0)
                out += piecesOf(3);
            else
                out += nodes[pick(std::size(nodes))];
        }
        return out + "</" + (pick(40) == 0 ? name() : own) + (pick(6) == 0 ? "\n>" : ">");
    };
    // With a buffer of one byte every token is cut at every place; the larger sizes move the cuts
    // about, and the last is the size in real use.
    const size_t bufferSizes[] = {1, 2, 3, 5, 16, 64, xmlPlainBufferSize};
    int taken = 0, read = 0;
    for (int round = 0; round < 3000; ++round) {
        // Two times out of three the document starts with nothing or with the declaration the
        // program writes, so that the quick reading has enough to take. The rest draw on the whole
        // list, which also holds wrong and unusual openings.
        std::string text = declarations[pick(3) == 0 ? pick(std::size(declarations)) : pick(2)];
        text += pick(3) == 0 ? "\n" : "";
        text += element(3);
        text += pick(4) == 0 ? "\n" : pick(8) == 0 ? " x" : pick(8) == 0 ? "<!-- after -->" : "";
        // One document in five has one to three bytes removed, added or replaced. The string for
        // the added byte has ten characters and eleven places to pick from, the last being its
        // terminator, so a zero byte is tried as well.
        for (size_t i = pick(5) == 0 ? pick(3) + 1 : 0; i > 0 && !text.empty(); --i) {
            const size_t at = pick(text.size());
            const size_t change = pick(3);
            if (change == 0)
                text.erase(at, 1);
            else if (change == 1)
                text.insert(at, 1, "<>&\"'; \r\x80\xC3"[pick(11)]);
            else
                text[at] = static_cast<char>(random());
        }

        std::string expected;
        const bool libraryVerdict = libraryReads(text, expected);
        read += libraryVerdict ? 1 : 0;

        MemoryFile input;
        ASSERT_TRUE(input.open(text.data(), static_cast<int32_t>(text.size())));
        EventText quick;
        quick.startDocument();
        const size_t bufferSize = bufferSizes[pick(std::size(bufferSizes))];
        // A false here is no failure, even for a good document: it means that the text is left to
        // the library. What the handler has heard by then is not looked at.
        if (readPlainXml(input, quick, bufferSize)) {
            ++taken;
            ASSERT_TRUE(libraryVerdict) << "taken, but not well-formed: " << text;
            ASSERT_EQ(quick.finish(), expected) << "buffer " << bufferSize << ": " << text;
        }

        tree.put("doc.xml", text);
        XmlStreamReader reader;
        EventText streamed;
        ASSERT_EQ(reader.read(tree.path("doc.xml"), streamed), libraryVerdict) << text;
        // The events are compared only for texts that read to the end. Before an error the handler
        // may have heard any part of the file, and how much is not laid down.
        if (libraryVerdict) {
            ASSERT_EQ(streamed.finish(), expected) << text;
        }
    }
    // Enough of each kind for the comparison to mean something.
    EXPECT_GT(taken, 1000);
    // Every text taken was also read by the library, as asserted above, so the difference is the
    // number of good documents that needed the fall back. Both bounds guard against a change in
    // the generator that would leave one of the two ways nearly untested.
    EXPECT_GT(read - taken, 250);
}

} // namespace
