#include "collection/xml/XmlBase64.h"

#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace XERCES_CPP_NAMESPACE;

namespace {

void releaseBytes(XMLByte* bytes) {
    if (bytes != nullptr) XMLPlatformUtils::fgMemoryManager->deallocate(bytes);
}

} // namespace

std::string base64Encode(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length == 0) return {};
    XMLSize_t encodedLength = 0;
    XMLByte* encoded = Base64::encode(bytes, length, &encodedLength);
    if (encoded == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(encoded), encodedLength);
    releaseBytes(encoded);
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    // Older writers cut two characters whatever the length; cutting the padding itself gives the same
    // text for 256 bytes and a decodable one for every other length.
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

namespace {

// The value of a Base64 character, or -1.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isXmlWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Decodes as the XML library's decoder does with its RFC 2045 conformance, which every stored fingerprint
// was read with: white space anywhere is dropped, the rest must be whole groups of four characters, and only
// the last group may end in one or two "=" (with the bits they leave unused at zero). Done here, each
// fingerprint of a large collection costs no allocation.
bool base64Decode(const char* text, uint8_t* buffer, size_t size) {
    if (text == nullptr || buffer == nullptr) return false;
    std::string_view given(text);
    while (!given.empty() && given.back() == '=')
        given.remove_suffix(1);
    // Each four characters give three bytes: a text that cannot fit is refused before anything is made.
    if (given.size() / 4 > size / 3 + 1) return false;
    // The text with its padding put back, without its white space.
    std::string quads;
    quads.reserve(given.size() + 3);
    for (char c : given)
        if (!isXmlWhiteSpace(c)) quads += c;
    for (size_t padded = given.size(); padded % 4 != 0; ++padded)
        quads += '=';
    if (quads.empty() || quads.size() % 4 != 0) return false;

    uint8_t bytes[3 * 1024];
    std::string decoded; // for texts longer than bytes holds
    const size_t most = quads.size() / 4 * 3;
    uint8_t* out = bytes;
    if (most > sizeof bytes) {
        decoded.resize(most);
        out = reinterpret_cast<uint8_t*>(decoded.data());
    }
    size_t length = 0;
    for (size_t i = 0; i < quads.size(); i += 4) {
        const bool last = i + 4 == quads.size();
        const int a = sextet(static_cast<unsigned char>(quads[i]));
        const int b = sextet(static_cast<unsigned char>(quads[i + 1]));
        const int c = sextet(static_cast<unsigned char>(quads[i + 2]));
        const int d = sextet(static_cast<unsigned char>(quads[i + 3]));
        if (a < 0 || b < 0) return false;
        if (c >= 0 && d >= 0) {
            out[length++] = static_cast<uint8_t>(a << 2 | b >> 4);
            out[length++] = static_cast<uint8_t>((b & 0xF) << 4 | c >> 2);
            out[length++] = static_cast<uint8_t>((c & 0x3) << 6 | d);
            continue;
        }
        const bool padC = quads[i + 2] == '=';
        const bool padD = quads[i + 3] == '=';
        if (!last || !padD) return false;
        if (padC) {
            if ((b & 0xF) != 0) return false;
            out[length++] = static_cast<uint8_t>(a << 2 | b >> 4);
        } else {
            if (c < 0 || (c & 0x3) != 0) return false;
            out[length++] = static_cast<uint8_t>(a << 2 | b >> 4);
            out[length++] = static_cast<uint8_t>((b & 0xF) << 4 | c >> 2);
        }
    }
    if (length > size) return false;
    std::memcpy(buffer, out, length);
    return true;
}
