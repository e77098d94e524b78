#pragma once
// The timecode monitor (form 21): how well the two decks' timecode decoders read their records, side by
// side: read and error rates, the quality, the running totals and the errors per read, refreshed twice a
// second; "Reset" clears the totals of both decoders.
//
// Threads: the dialog lives on the GUI thread, on the stack of the command that runs it. The decoders are
// written by the Platterbox workers meanwhile; every figure is one atomic word of the decoder, read without
// a lock (TimecodeDecoder.h), so a refresh never waits for a worker and never makes one wait. The decoders
// outlive the dialog.

#include "ui/src/ModalDialog.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"

#include <array>
#include <cstdint>
#include <string>

class List;
class Timer;
class TimecodeDecoder;

// One decoder's figures at one moment.
struct TimecodeFigures {
    float readRate = 0.0f;
    float errorRate = 0.0f;
    float quality = 0.0f; // 0 to 1
    int32_t readsTotal = 0;
    int32_t errorsTotal = 0;

    static TimecodeFigures of(const TimecodeDecoder& decoder);
};

class CaldrixMonitorDialog : public ModalDialog, protected ControlListener {
public:
    static constexpr uint32_t refreshMs = 500;
    static constexpr int32_t rowCount = 6;
    static constexpr const char* title = "Caldrix Monitor";
    // The first column's texts, top to bottom.
    static constexpr const char* rowNames[rowCount] = {"Position Read Rate",    "Position Error Rate",
                                                       "Time Code Quality",     "Position Reads Total",
                                                       "Position Errors Total", "Position Errors/Reads"};
    // What the last row shows while a deck has read no position since its totals were cleared.
    static constexpr const char* noReadsText = "---";

    // decks: A then B.
    CaldrixMonitorDialog(FormViewSite* owner, TimecodeDecoder& deckA, TimecodeDecoder& deckB);
    ~CaldrixMonitorDialog() override;

    // Sets the columns, fills the list, runs with the refresh timer going and stops it again. The result.
    int32_t run(const WindowSpec& spec, int32_t mode);
    // The list rebuilt from the decoders' figures now.
    void refresh();

    bool handleEvent(int32_t id, void* data) override;

    // The cells of one deck's column, top to bottom.
    static std::array<std::string, rowCount> cellsOf(const TimecodeFigures& figures);

    Form& form() { return form_; }
    List* list();

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    TimecodeDecoder* decoders_[2];
    Form form_;
    Timer* timer_ = nullptr;
};
