/*
 * Shows the figures of two timecode decoders in a three-column list that is rebuilt on a timer. A
 * refresh copies each decoder into a TimecodeFigures, turns the copy into texts with cellsOf and
 * writes one list row per figure. run() prepares the columns, fills the list once and keeps the
 * timer going while the modal loop runs; handleEvent turns the ticks into refreshes.
 */
#include "ui/src/CaldrixMonitorDialog.h"

#include "resources/forms/CaldrixMonitorForm.h"

#include "engine/turntable/TimecodeDecoder.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/FormView.h"
#include "xgl/src/List.h"

#include "uia/src/FrameworkEvents.h"

#include <cmath>
#include <cstdio>

using namespace caldrixMonitorForm;

namespace {

constexpr int32_t columnWidths[3] = {144, 100, 100};
constexpr const char* columnTitles[3] = {"Parameter", "Deck A", "Deck B"};

// A rate or a percentage truncated toward zero for "%i"; what no int can hold is held at its limit.
int32_t truncated(double value) {
    // Only NaN differs from itself. It is caught first because both limit tests below are false
    // for it, and casting it would be undefined.
    if (!(value == value)) return 0;
    // Casting a double outside the int range is undefined, hence the two limits. Inside them 12.9
    // gives 12 and -0.7 gives 0.
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

std::string printed(const char* format, int32_t value) {
    // The longest text made here, "-2147483648 %", takes 13 characters and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

TimecodeFigures TimecodeFigures::of(const TimecodeDecoder& decoder) {
    // The values are read one after another while a worker may be counting, so the two totals of
    // one copy need not belong to the same read.
    TimecodeFigures figures;
    figures.readRate = decoder.readRate();
    figures.errorRate = decoder.errorRate();
    figures.quality = decoder.quality();
    figures.readsTotal = decoder.readsTotal();
    figures.errorsTotal = decoder.errorsTotal();
    return figures;
}

CaldrixMonitorDialog::CaldrixMonitorDialog(FormViewSite* owner, TimecodeDecoder& deckA,
                                           TimecodeDecoder& deckB)
    : ModalDialog(owner, nullptr, true), decoders_{&deckA, &deckB} {
    setAcceptOnEnter(true);
    setCancelOnEscape(false);
    form_.setResourceProvider(site().provider());
    form_.load(id);
    view()->appendForm(&form_, true);
    for (int32_t control : {ok, reset})
        if (Control* c = form_.findControl(control)) c->addListener(this);
}

CaldrixMonitorDialog::~CaldrixMonitorDialog() {
    if (timer_) stopTimer(timer_);
    for (int32_t control : {ok, reset})
        if (Control* c = form_.findControl(control)) c->removeListener(this);
}

List* CaldrixMonitorDialog::list() {
    return dynamic_cast<List*>(form_.findControl(figures));
}

int32_t CaldrixMonitorDialog::run(const WindowSpec& spec, int32_t mode) {
    if (List* l = list()) {
        for (int32_t c = 0; c < 3; ++c) {
            l->column(c).width = columnWidths[c];
            l->column(c).title = columnTitles[c];
        }
        l->setSortable(false);
    }
    // Filled before the timer starts, so the list has its rows at once and not only after the
    // first 500 ms.
    refresh();
    timer_ = startTimer(refreshMs, 0);
    const int32_t result = runModal(spec, mode);
    if (timer_) stopTimer(timer_);
    // Cleared so that the destructor does not stop the same timer again.
    timer_ = nullptr;
    return result;
}

std::array<std::string, CaldrixMonitorDialog::rowCount>
CaldrixMonitorDialog::cellsOf(const TimecodeFigures& figures) {
    std::array<std::string, rowCount> cells;
    cells[0] = printed("%i", truncated(figures.readRate));
    cells[1] = printed("%i", truncated(figures.errorRate));
    // A quality of 0.875 becomes 87.5 and is shown as "87 %".
    cells[2] = printed("%i %%", truncated(double(figures.quality) * 100.0));
    cells[3] = printed("%i", figures.readsTotal);
    cells[4] = printed("%i", figures.errorsTotal);
    // The ratio has no value before the first read (and the totals are cleared at any time).
    if (figures.readsTotal > 0) {
        char text[48];
        // Working in double keeps errorsTotal * 100 from overflowing an int32_t, which it would do
        // above 21474836 errors. With 3 errors in 800 reads the cell reads "0.375 %" after its
        // padding.
        std::snprintf(text, sizeof text, "%8.3f %%",
                      double(figures.errorsTotal) * 100.0 / double(figures.readsTotal));
        cells[5] = text;
    } else {
        cells[5] = noReadsText;
    }
    return cells;
}

void CaldrixMonitorDialog::refresh() {
    List* l = list();
    if (!l) return;
    const std::array<std::string, rowCount> decks[2] = {cellsOf(TimecodeFigures::of(*decoders_[0])),
                                                        cellsOf(TimecodeFigures::of(*decoders_[1]))};
    l->removeAllRows();
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t row = l->addRow();
        l->setCell(row, 0, rowNames[r], nullptr);
        l->setCell(row, 1, decks[0][size_t(r)].c_str(), nullptr);
        l->setCell(row, 2, decks[1][size_t(r)].c_str(), nullptr);
    }
    l->invalidate(0);
}

bool CaldrixMonitorDialog::handleEvent(int32_t id, void* data) {
    // Other events, ticks of other timers included, go on to the base class. data is tested for
    // null before the cast reads it.
    if (id == EventTimer && data && timer_ && static_cast<TimerEventData*>(data)->timer == timer_) {
        refresh();
        return true;
    }
    return ModalDialog::handleEvent(id, data);
}

bool CaldrixMonitorDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return false;
    if (controlId == reset) {
        for (TimecodeDecoder* decoder : decoders_)
            decoder->clearStatistics();
        // Shows the cleared totals right away instead of at the next tick.
        refresh();
        return true;
    }
    if (controlId == ok) {
        onOk();
        return true;
    }
    return false;
}
