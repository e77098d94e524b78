// Prints the control parameter table as the engine builds it: one line a parameter, in creation order
// (which is also the mix recorder's order), with the application's own parameters at the end.
#include "engine/controls/ControlParameterTable.h"

#include <cstdio>
#include <map>

namespace {

const char* recordingText(ControlRecording r) {
    switch (r) {
    case ControlRecording::Yes:
        return "yes";
    case ControlRecording::Overridable:
        return "yes, overridable";
    default:
        return "no";
    }
}

// A parameter may have no name, and passing null to %s is undefined, so it prints as empty. The
// column widths must match those of the title line in main.
void printRow(const char* group, const ControlParameter& p, const char* recorded) {
    std::printf("%-12s %-28s %6d %5d %7d %7d  %s\n", group, p.name() ? p.name() : "", p.id(), p.slots(),
                p.maximum(), p.value(0), recorded);
}

} // namespace

int main() {
    ControlRegistry registry;
    InternalControlParameters internals;
    // Keyed by address, so a lookup works only with the very objects the build reported. The
    // callback stores recorded parameters alone; one that is absent here counts as not recorded.
    std::map<const ControlParameter*, ControlRecording> recording;
    buildControlParameterTable(registry, internals, [&](ControlParameter& p, bool overridable) {
        recording[&p] = overridable ? ControlRecording::Overridable : ControlRecording::Yes;
    });
    auto recordedText = [&](const ControlParameter& p) {
        const auto it = recording.find(&p);
        return recordingText(it == recording.end() ? ControlRecording::No : it->second);
    };

    std::printf("%-12s %-28s %6s %5s %7s %7s  %s\n", "group", "name", "id", "slots", "maximum", "default",
                "recorded");
    for (int i = 0; i < registry.count(); ++i)
        printRow("named", *registry.parameter(i), recordedText(*registry.parameter(i)));
    for (const auto& p : internals)
        printRow("internal", *p, recordedText(*p));
    for (const ControlParameterRow& row : applicationControlParameterRows()) {
        // Application rows are plain data, so a temporary parameter is made for printRow. Its
        // address is not in the map, which is why the recording comes from the row.
        const ControlParameter p(row.name, row.id, row.slots, row.maximum, row.defaultValue);
        printRow("application", p, recordingText(row.recording));
    }
    return 0;
}
