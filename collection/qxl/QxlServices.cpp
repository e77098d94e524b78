/*
 * Keeps the installed services in one atomic pointer, stored with release and loaded with acquire,
 * and falls back to a do-nothing object while it is null, so callers get a usable reference.
 */
#include "collection/qxl/QxlServices.h"

#include <atomic>

namespace {

class NoServices : public QxlServices {
public:
    bool fillMissingPlaytimes(Playlist&) override { return false; }
    void checkFiles(Playlist&, bool) override {}
    std::string genreName(int32_t) override { return {}; }
};

NoServices none;
std::atomic<QxlServices*> installed{nullptr};

} // namespace

void setQxlServices(QxlServices* services) {
    installed.store(services, std::memory_order_release);
}

QxlServices& qxlServices() {
    QxlServices* services = installed.load(std::memory_order_acquire);
    return services != nullptr ? *services : none;
}
