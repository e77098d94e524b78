#pragma once
// A list of drive roots (such as "E:") that the GUI thread rebuilds while job threads read it. Every change
// publishes a new list and never touches a published one, so a reader's snapshot stays whole for as long
// as it holds it. Any thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DriveRoots {
public:
    using List = std::vector<std::string>;

    DriveRoots() : list_(std::make_shared<const List>()) {}
    DriveRoots(const DriveRoots&) = delete;
    DriveRoots& operator=(const DriveRoots&) = delete;

    // The list as it stands now; never null.
    std::shared_ptr<const List> snapshot() const {
        std::lock_guard<std::mutex> hold(lock_);
        return list_;
    }
    // Publishes roots as the new list.
    DriveRoots& operator=(List roots) {
        auto next = std::make_shared<const List>(std::move(roots));
        std::lock_guard<std::mutex> hold(lock_);
        list_.swap(next);
        return *this;
    }
    void clear() { *this = List(); }
    size_t size() const { return snapshot()->size(); }
    bool empty() const { return snapshot()->empty(); }

private:
    mutable std::mutex lock_;
    std::shared_ptr<const List> list_;
};
