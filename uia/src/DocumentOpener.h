#pragma once
// How Application::openDocument hands a link to the desktop: xdg-open started with an argument vector
// (never a shell), or a hook that tests install. Only http, https and file links are accepted. GUI thread.

#include <functional>
#include <string_view>

using DocumentOpener = std::function<bool(const char* link)>;

// True for an http://, https:// or file:// link without control characters, of sane length.
bool isOpenableLink(std::string_view text);

// Installs an opener in place of xdg-open (empty: xdg-open again); returns the one before.
DocumentOpener setDocumentOpener(DocumentOpener opener);
bool openLink(const char* link);
