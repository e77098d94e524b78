/*
 * Keeps one process-wide table from kind names to the factories that make controls. Registration
 * appends to it, lookups search it from the front, and createControl stamps the new control with
 * its registered name.
 */
#include "xgl/src/ControlKindRegistry.h"

#include "xgl/src/Control.h"

#include <string>
#include <vector>

namespace {

struct ControlKind {
    std::string name;
    ControlFactory factory;
};

// Built on first use, so registering from another file's static initialiser works.
std::vector<ControlKind>& kinds() {
    static std::vector<ControlKind> table;
    return table;
}

// The first match wins: a name registered twice keeps its earlier factory.
const ControlKind* findKind(std::string_view name) {
    for (const ControlKind& kind : kinds())
        if (kind.name == name) return &kind;
    return nullptr;
}

} // namespace

void registerControlKindName(const char* name, ControlFactory factory) {
    if (!name || !factory) return;
    kinds().push_back(ControlKind{name, factory});
}

void registerControlKind(ControlKindNameFunction nameFunction, ControlFactory factory) {
    if (nameFunction) registerControlKindName(nameFunction(), factory);
}

Control* createControl(std::string_view name) {
    const ControlKind* kind = findKind(name);
    if (!kind) return nullptr;
    Control* control = kind->factory();
    if (control) control->setKindName(kind->name);
    return control;
}

bool isControlKindRegistered(std::string_view name) {
    return findKind(name) != nullptr;
}

size_t controlKindCount() {
    return kinds().size();
}

void clearControlKinds() {
    kinds().clear();
    // clear alone would keep the table's memory.
    kinds().shrink_to_fit();
}
