#include "collection/xml/XmlBase64.h"

#include <xercesc/util/Base64.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <cstring>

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

bool base64Decode(const char* text, uint8_t* buffer, size_t size) {
    if (text == nullptr || buffer == nullptr) return false;
    std::string padded(text);
    while (!padded.empty() && padded.back() == '=')
        padded.pop_back();
    // Each four characters give three bytes: a text that cannot fit is refused before anything is made.
    if (padded.size() / 4 > size / 3 + 1) return false;
    while (padded.size() % 4 != 0)
        padded += '=';
    XMLSize_t decodedLength = 0;
    XMLByte* decoded = Base64::decode(reinterpret_cast<const XMLByte*>(padded.c_str()), &decodedLength,
                                      XMLPlatformUtils::fgMemoryManager, Base64::Conf_RFC2045);
    bool fits = decoded != nullptr && decodedLength <= size;
    if (fits) std::memcpy(buffer, decoded, decodedLength);
    releaseBytes(decoded);
    return fits;
}
