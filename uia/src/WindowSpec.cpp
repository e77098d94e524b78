/*
 * Stores a description's title and marks that field as given.
 */
#include "uia/src/WindowSpec.h"

void WindowSpec::setTitle(const char* text) {
    title = text ? text : "";
    flags |= SpecTitle;
}
