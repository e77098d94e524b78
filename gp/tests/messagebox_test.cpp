/*
 * Checks message boxes without a display. A ScriptedBox puts itself in place of the real backend,
 * so a call to showMessageBox arrives there as a request, is recorded, and gets a scripted button
 * back, which the caller sees as a result number. Caption and backend are shared by the whole
 * process, so each test keeps its ScriptedBox alive while showing boxes and the destructor resets
 * both. The last test calls the stderr fallback directly.
 */
#include "gp/src/Common/MessageBox.h"

#include "platform/msgbox/MessageBoxBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::MessageBoxAnswer;

// Records every box and presses a scripted button.
struct ScriptedBox {
    std::vector<platform::MessageBoxRequest> shown;
    MessageBoxAnswer press = MessageBoxAnswer::Ok;
    // When set, the request's own default button is pressed and press is ignored.
    bool pressDefault = false;

    ScriptedBox() {
        // The backend holds a pointer to this object, so the object must stay where it is,
        // uncopied, until the destructor takes the backend out.
        platform::setMessageBoxBackend([this](const platform::MessageBoxRequest& r) {
            shown.push_back(r);
            // at() throws on a default index outside the button list instead of reading past it.
            return pressDefault ? r.buttons.at(r.defaultButton) : press;
        });
    }
    ~ScriptedBox() {
        platform::setMessageBoxBackend({});
        setMessageBoxCaption(nullptr);
    }
};

} // namespace

TEST(MessageBox, CaptionIsCutTo255AndNullRestoresDefault) {
    ScriptedBox box;
    // The temporary string is gone after this statement, while the box is shown later, so the test
    // passes only if the setter keeps its own copy.
    ASSERT_TRUE(setMessageBoxCaption(std::string(300, 'x').c_str()));
    showMessageBox("hello", MessageBoxOk, MessageBoxResultNone);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, std::string(255, 'x'));
    EXPECT_EQ(box.shown[0].text, "hello");

    ASSERT_TRUE(setMessageBoxCaption(nullptr));
    showMessageBox("again", MessageBoxOk, MessageBoxResultNone);
    EXPECT_EQ(box.shown[1].caption, "Kyrelle");
}

// A caption cut at its limit never ends in part of a character: two- and three-byte characters that
// straddle byte 255 are left out whole.
TEST(MessageBox, CaptionIsCutOnACharacterBoundary) {
    ScriptedBox box;
    struct Case {
        std::string caption;
        std::string shown;
    };
    const std::string e = "\xC3\xA9";        // é, two bytes
    const std::string euro = "\xE2\x82\xAC"; // €, three bytes
    // With 254 bytes before it, é would take bytes 255 and 256 and is dropped whole; with 253 it
    // ends exactly at 255 and stays, and only the y goes. For € the same border lies between 253
    // and 252 bytes.
    const Case cases[] = {
        {std::string(254, 'x') + e + "y", std::string(254, 'x')},
        {std::string(253, 'x') + e + "y", std::string(253, 'x') + e},
        {std::string(253, 'x') + euro, std::string(253, 'x')},
        {std::string(252, 'x') + euro + "y", std::string(252, 'x') + euro},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(setMessageBoxCaption(c.caption.c_str()));
        showMessageBox("text", MessageBoxOk, MessageBoxResultNone);
        EXPECT_EQ(box.shown.back().caption, c.shown) << c.caption.size();
    }
}

TEST(MessageBox, ButtonSetsAndDefaultButtons) {
    struct Case {
        int32_t set, defaultResult;
        std::vector<MessageBoxAnswer> buttons;
        // An index into buttons, whereas defaultResult is a result number.
        int expectedDefault;
    };
    using A = MessageBoxAnswer;
    // The default result is looked up among the buttons of the set: result 1 is Cancel, which is
    // index 2 in set 3 but index 1 in sets 1 and 4. A result that matches no button, such as 7,
    // falls back to the first.
    const Case cases[] = {
        {0, 7, {A::Ok}, 0},
        {9, 0, {A::Ok}, 0}, // an unknown set is a plain OK box
        {1, 1, {A::Ok, A::Cancel}, 1},
        {1, 7, {A::Ok, A::Cancel}, 0},
        {2, 3, {A::Yes, A::No}, 1},
        {3, 1, {A::Yes, A::No, A::Cancel}, 2},
        {3, 3, {A::Yes, A::No, A::Cancel}, 1},
        {3, 2, {A::Yes, A::No, A::Cancel}, 0},
        {4, 1, {A::Retry, A::Cancel}, 1},
        {5, 5, {A::Abort, A::Retry, A::Ignore}, 1},
        {5, 6, {A::Abort, A::Retry, A::Ignore}, 2},
        {5, 2, {A::Abort, A::Retry, A::Ignore}, 0},
    };
    ScriptedBox box;
    // Pressing the default also sends each computed index through the bounds check in ScriptedBox.
    box.pressDefault = true;
    for (const Case& c : cases) {
        box.shown.clear();
        showMessageBox("t", c.set, c.defaultResult);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].buttons, c.buttons) << "set " << c.set;
        EXPECT_EQ(box.shown[0].defaultButton, c.expectedDefault)
            << "set " << c.set << " default " << c.defaultResult;
    }
}

TEST(MessageBox, AnswersMapToResults) {
    using A = MessageBoxAnswer;
    // Closing the box gives 0, the same as Ok. For the Yes/No/Cancel set used here, that is none
    // of its own results 2, 3 and 1.
    const std::pair<A, int32_t> cases[] = {
        {A::Ok, 0},    {A::Cancel, 1}, {A::Yes, 2},    {A::No, 3},
        {A::Abort, 4}, {A::Retry, 5},  {A::Ignore, 6}, {A::Closed, 0},
    };
    ScriptedBox box;
    for (auto [answer, result] : cases) {
        box.press = answer;
        // The answer is translated without regard to the set shown, so Abort gives 4 even from a
        // box without that button.
        EXPECT_EQ(showMessageBox("t", MessageBoxYesNoCancel, MessageBoxResultNone), result)
            << platform::messageBoxAnswerName(answer);
    }
}

TEST(MessageBox, OutOfMemoryTexts) {
    ScriptedBox box;
    reportOutOfMemory("loading the collection");
    reportOutOfMemory(nullptr);
    // The limit checked below applies to the whole text, heading included, not just to the 5000
    // bytes passed in.
    reportOutOfMemory(std::string(5000, 'y').c_str());
    ASSERT_EQ(box.shown.size(), 3u);
    EXPECT_EQ(box.shown[0].text, "Out of memory:\nloading the collection\n");
    EXPECT_EQ(box.shown[1].text, "Out of memory!");
    EXPECT_EQ(box.shown[2].text.size(), 2047u); // cut, never overrun
    EXPECT_EQ(box.shown[0].buttons.size(), 1u);
}

TEST(MessageBox, StderrFallbackTakesTheDefaultButton) {
    platform::MessageBoxRequest request;
    request.caption = "c";
    request.text = "t";
    request.buttons = {MessageBoxAnswer::Yes, MessageBoxAnswer::No};
    request.defaultButton = 1;
    testing::internal::CaptureStderr();
    // Nobody can press a button on stderr, so the answer is the button at defaultButton: index 1,
    // No.
    EXPECT_EQ(platform::stderrMessageBox(request), MessageBoxAnswer::No);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[c] t\n");
}
