/*
 * Filters a link by length, characters and scheme, then passes it to the installed opener or, when
 * that is empty, to the desktop's.
 */
#include "uia/src/DocumentOpener.h"

#include "platform/desktop/XdgOpen.h"

#include <cctype>

namespace {

constexpr size_t maxLinkLength = 4096;

DocumentOpener& installed() {
    static DocumentOpener opener;
    return opener;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool isOpenableLink(std::string_view text) {
    if (text.empty() || text.size() > maxLinkLength) return false;
    // The cast keeps bytes from 0x80 up, such as UTF-8 letters, from counting as negative and
    // being refused as control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://") ||
           startsWithNoCase(text, "file://");
}

DocumentOpener setDocumentOpener(DocumentOpener opener) {
    DocumentOpener previous = std::move(installed());
    installed() = std::move(opener);
    return previous;
}

bool openLink(const char* link) {
    // Null has to be ruled out first, since a string_view cannot be built from it.
    if (!link || !isOpenableLink(link)) return false;
    return installed() ? installed()(link) : openWithDesktop(link);
}
