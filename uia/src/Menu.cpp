/*
 * Answers item queries for a menu whose count is zero, hence -1.
 */
#include "uia/src/Menu.h"

int32_t Menu::itemId(int32_t position) const {
    return position >= 0 && position < itemCount() ? 0 : -1;
}

int32_t Menu::itemKind(int32_t position) const {
    return position >= 0 && position < itemCount() ? MenuItemCommand : -1;
}
