#pragma once
// The program's message box (form 10): lines of text and one to three buttons; it answers which one was
// chosen. A line wider than the box wraps at blanks (a word wider than the box, such as a long path, is cut
// after a path separator, else between characters); when that needs more than the form's four lines the box
// tries the narrower text style, and only when the text still does not fit it grows taller by a line each.
// Enter and Esc give the button set's default and cancel answers; with an automatic answer the box closes by
// itself on the first tick of a 1500 ms timer. GUI thread only.
//
// Answers: 0 OK, 1 Cancel, 2 Yes, 3 No, 4 Abort, 5 Retry, 6 Ignore. Button sets (buttons 1, 2, 3):
// 0 "OK"; 1 "Ok" "Cancel"; 2 "Yes" "No"; 3 "Yes" "No" "Cancel"; 4 "Retry" "Cancel"; 5 "Abort" "Retry"
// "Ignore". A set outside 0 to 5 counts as 0.

#include "ui/src/ModalDialog.h"

#include "xgl/src/ControlListener.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TextStyle;

enum MessageAnswer : int32_t {
    AnswerOk = 0,
    AnswerCancel = 1,
    AnswerYes = 2,
    AnswerNo = 3,
    AnswerAbort = 4,
    AnswerRetry = 5,
    AnswerIgnore = 6,
};

// The four lines a message text shows: a line ends at CR or LF (a CR right after either is part of the same
// break, so LF CR is one break and CR LF two), text past the fourth line is not shown. text is the stored
// text, with its one blank appended (that last character is never shown: it flushes the last line).
std::array<std::string, 4> splitMessageLines(const std::string& text);
// The same breaks without the limit of four lines.
std::vector<std::string> splitMessageText(const std::string& text);
// Each line cut at blanks into lines no wider than width in style; a word wider than width alone is cut
// after its last path separator that fits, else after its last whole character that fits. Lines that fit
// stay as they are; without a style nothing is cut.
std::vector<std::string> wrapMessageLines(const std::vector<std::string>& lines, const TextStyle* style,
                                          int32_t width);

class MessageDialog : public ModalDialog, protected ControlListener {
public:
    static constexpr int32_t autoAnswerPeriodMs = 1500;
    // A taller box stops here; further lines are not shown.
    static constexpr int32_t maxLines = 16;

    MessageDialog(FormViewSite* owner, const std::string& text, int32_t buttonSet);
    ~MessageDialog() override;

    // The box will close by itself with this answer on the first tick of its 1500 ms timer.
    void setAutoAnswer(int32_t answer);
    // Fills the lines and buttons and runs the box; the dialog result. The answer is answer().
    int32_t run(const WindowSpec& spec, int32_t mode);

    bool handleEvent(int32_t id, void* data) override;
    int32_t onOk() override;
    int32_t onCancel() override;

    int32_t answer() const { return answer_; }
    int32_t buttonSet() const { return buttonSet_; }
    const std::string& text() const { return text_; }
    Form& form() { return form_; }
    // After run: the lines shown, one a label (ids 100 up), and the text style they were drawn in.
    const std::vector<std::string>& shownLines() const { return shownLines_; }
    int32_t shownStyle() const { return shownStyle_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    void layOutText();

    Form form_;
    std::string text_;
    int32_t buttonSet_;
    int32_t answer_;
    int32_t autoAnswer_ = AnswerOk;
    bool autoAnswerOn_ = false;
    Timer* timer_ = nullptr;
    std::vector<std::string> shownLines_;
    int32_t shownStyle_ = 0;
};
