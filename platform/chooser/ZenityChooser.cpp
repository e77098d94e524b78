/*
 * Turns a chooser request into a zenity command line, runs it as a child and reads the chosen path
 * from its output. The same filter order serves for building the arguments and for guessing the
 * filter of the answer, so the fallback is the filter zenity showed first. While the child runs,
 * the wait function also steps a ChooserFit, which exists from the moment the child's process id
 * is reported. Failure, cancelling and malformed output all end in an answer with chosen left
 * false.
 */
#include "platform/chooser/ZenityChooser.h"

#include "platform/chooser/ChildOutput.h"
#include "platform/chooser/ChooserFit.h"
#include "platform/video/VideoBackend.h"

#include <fnmatch.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace platform {

namespace {

std::string upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes of UTF-8 names can be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// zenity splits a filter at '|': a name must not hold one.
std::string filterArgument(const ChooserFilter& filter) {
    std::string name = filter.name;
    std::replace(name.begin(), name.end(), '|', '/');
    // A filter named Wave with the pattern "*.wav" becomes "--file-filter=Wave | *.wav *.WAV".
    std::string text = "--file-filter=" + name + " |";
    for (const std::string& pattern : filter.patterns)
        for (const std::string& native : nativePatterns(pattern))
            text += " " + native;
    return text;
}

// The filters in the order zenity gets them: the preselected one first, the others as they stand.
std::vector<int> filterOrder(const ChooserRequest& request) {
    // With three filters and 2 selected the order is 2, 0, 1. A selection out of range, such as
    // -1, matches no index and leaves 0, 1, 2.
    std::vector<int> order;
    const int count = static_cast<int>(request.filters.size());
    const int selected = request.selectedFilter;
    if (selected >= 0 && selected < count) order.push_back(selected);
    for (int i = 0; i < count; ++i)
        if (i != selected) order.push_back(i);
    return order;
}

std::string startArgument(const ChooserRequest& request) {
    // A start file takes precedence, and the folder is then not passed at all.
    if (!request.file.empty()) return "--filename=" + request.file;
    if (request.folder.empty()) return "";
    // A trailing slash makes zenity open the folder rather than select it.
    std::string folder = request.folder;
    if (folder.back() != '/') folder += '/';
    return "--filename=" + folder;
}

bool matches(const ChooserFilter& filter, const std::string& name) {
    for (const std::string& pattern : filter.patterns)
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    return false;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<std::string> nativePatterns(const std::string& pattern) {
    // As a glob "*.*" demands a dot and would hide files without an extension.
    if (pattern == "*.*") return {"*"};
    std::vector<std::string> patterns{pattern};
    if (upper(pattern) != pattern) patterns.push_back(upper(pattern));
    return patterns;
}

std::vector<std::string> zenityArguments(const ChooserRequest& request, const std::string& program) {
    std::vector<std::string> args{program, "--file-selection"};
    if (request.mode == ChooserMode::Save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (request.mode == ChooserMode::Folder) args.push_back("--directory");
    if (!request.title.empty()) args.push_back("--title=" + request.title);
    const std::string start = startArgument(request);
    if (!start.empty()) args.push_back(start);
    // A folder chooser gets no filters, as they describe file names.
    if (request.mode != ChooserMode::Folder)
        for (int index : filterOrder(request))
            args.push_back(filterArgument(request.filters[index]));
    return args;
}

// The preselected filter is tried first and so wins when several match: with "*.wav" and a
// preselected "*.*", the name a.wav gives "*.*".
int filterOfAnswer(const ChooserRequest& request, const std::string& path) {
    const std::vector<int> order = filterOrder(request);
    if (order.empty()) return -1;
    const std::string name = baseName(path);
    // A name without a dot has no extension to judge by, so the preselected filter stands.
    if (name.find('.') == std::string::npos) return order.front();
    for (int index : order)
        if (matches(request.filters[index], name)) return index;
    return order.front();
}

ChooserAnswer runZenityChooser(const ChooserRequest& request, const ChooserWait& wait,
                               const std::string& program) {
    ChooserAnswer answer;
    std::unique_ptr<ChooserFit> fit;
    VideoRect area;
    if (VideoBackend* video = videoBackend(); video && !video->isHeadless()) area = video->workArea();
    const ChooserWait fitting = [&] {
        // Still null until the callback passed to runChild below has received the process id.
        if (fit) fit->step();
        if (wait) return wait();
        ::poll(nullptr, 0, 10); // nothing else to keep going: no busy loop
        return true;
    };
    ChildResult child = runChild(zenityArguments(request, program), maxChooserAnswer, fitting,
                                 [&](pid_t pid) { fit = std::make_unique<ChooserFit>(pid, area); });
    if (!child.started) {
        std::fprintf(stderr, "file chooser: cannot start %s\n", program.c_str());
        return answer;
    }
    // zenity exits with a nonzero code when the user cancels, so this is an ordinary outcome and
    // prints nothing.
    if (!child.finished || child.exitCode != 0) return answer;
    std::string& path = child.output;
    // zenity ends its answer with one newline, which is not part of the name. Just that one is
    // dropped, so a further one is caught by the check below.
    if (!path.empty() && path.back() == '\n') path.pop_back();
    // One name is asked for: an empty answer or one of several lines is no answer.
    if (path.empty() || path.find('\n') != std::string::npos || path.find('\0') != std::string::npos)
        return answer;
    answer.chosen = true;
    // Must come before the move below, which empties path.
    answer.filter = filterOfAnswer(request, path);
    answer.path = std::move(path);
    return answer;
}

} // namespace platform
