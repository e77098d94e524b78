/*
 * Counts successful initialisations of the library in one atomic, so that an xmlExit undoes at
 * most one of them and xmlReady only has to look at the count.
 */
#include "collection/xml/XmlLayer.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <atomic>

using namespace XERCES_CPP_NAMESPACE;

namespace {

std::atomic<int> starts{0};

} // namespace

bool xmlInit() {
    try {
        XMLPlatformUtils::Initialize("en_US");
    } catch (const XMLException&) {
        return false;
    }
    starts.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void xmlExit() {
    int running = starts.load(std::memory_order_acquire);
    // A failed exchange reloads running, so the test runs on the fresh count and an extra xmlExit
    // never takes it below zero.
    while (running > 0 && !starts.compare_exchange_weak(running, running - 1, std::memory_order_acq_rel)) {
    }
    if (running <= 0) return;
    XMLPlatformUtils::Terminate();
}

bool xmlReady() {
    return starts.load(std::memory_order_acquire) > 0;
}
