#pragma once
// A value that wraps a system menu handle. This platform has no system menus (the program draws its own
// popup menus), so a Menu here is always the empty menu; it keeps the interface the window layer and its
// events carry.

#include <cstdint>

class MenuBase {
public:
    virtual ~MenuBase() = default;
};

enum MenuItemKind : int32_t { MenuItemCommand = 0, MenuItemSubmenu = 1, MenuItemSeparator = 2 };

class Menu : public MenuBase {
public:
    Menu() = default;
    explicit Menu(void* handle) : handle_(handle) {}

    void* handle() const { return handle_; }
    bool isNull() const { return handle_ == nullptr; }

    int32_t itemCount() const { return 0; }
    // -1 for a position that holds no item.
    int32_t itemId(int32_t position) const;
    int32_t itemKind(int32_t position) const;

private:
    void* handle_ = nullptr;
};
