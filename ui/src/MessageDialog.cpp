#include "ui/src/MessageDialog.h"

#include "ui/src/DialogForms.h"

#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"
#include "xgl/src/Switch.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Timer.h"

using namespace dialogforms;

namespace {

constexpr int32_t setCount = 6;
constexpr int32_t unchanged = -1;

struct ButtonSet {
    const char* captions[3]; // null: the button is hidden
    int32_t answers[3];      // unchanged: pressing it leaves the answer as it is
    int32_t enterAnswer;
    int32_t escapeAnswer;
};

constexpr ButtonSet buttonSets[setCount] = {
    {{"OK", nullptr, nullptr}, {AnswerOk, unchanged, unchanged}, AnswerOk, AnswerOk},
    {{"Ok", "Cancel", nullptr}, {AnswerOk, AnswerCancel, unchanged}, AnswerOk, AnswerCancel},
    {{"Yes", "No", nullptr}, {AnswerYes, AnswerNo, unchanged}, AnswerYes, AnswerNo},
    {{"Yes", "No", "Cancel"}, {AnswerYes, AnswerNo, AnswerCancel}, AnswerYes, AnswerCancel},
    {{"Retry", "Cancel", nullptr}, {AnswerRetry, AnswerCancel, unchanged}, AnswerRetry, AnswerCancel},
    {{"Abort", "Retry", "Ignore"}, {AnswerAbort, AnswerRetry, AnswerIgnore}, AnswerRetry, AnswerAbort},
};

} // namespace

std::array<std::string, 4> splitMessageLines(const std::string& text) {
    std::array<std::string, 4> lines;
    size_t label = 0;
    std::string line;
    const size_t last = text.empty() ? 0 : text.size() - 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lineBreak = c == '\r' || c == '\n';
        if (!lineBreak && i != last) {
            line += c;
            continue;
        }
        lines[label++] = std::move(line);
        line.clear();
        if (label == lines.size()) break;
        if (lineBreak && i != last && text[i + 1] == '\r') ++i;
    }
    return lines;
}

MessageDialog::MessageDialog(FormViewSite* owner, const std::string& text, int32_t buttonSet)
    : ModalDialog(owner, nullptr, true), text_(text + " "),
      buttonSet_(buttonSet >= 0 && buttonSet < setCount ? buttonSet : 0),
      // A box closed by its window's close box answers as Esc would.
      answer_(buttonSets[buttonSet_].escapeAnswer) {
    setAcceptOnEnter(true);
    setCancelOnEscape(true);
    form_.setResourceProvider(site().provider());
    form_.load(messageFormId);
    view()->appendForm(&form_, true);
    for (int32_t i = 0; i < 3; ++i)
        if (Control* button = form_.findControl(messageFirstButton + i)) button->addListener(this);
}

MessageDialog::~MessageDialog() {
    if (timer_) stopTimer(timer_);
    for (int32_t i = 0; i < 3; ++i)
        if (Control* button = form_.findControl(messageFirstButton + i)) button->removeListener(this);
}

void MessageDialog::setAutoAnswer(int32_t answer) {
    autoAnswer_ = answer;
    autoAnswerOn_ = true;
}

int32_t MessageDialog::run(const WindowSpec& spec, int32_t mode) {
    const std::array<std::string, 4> lines = splitMessageLines(text_);
    for (int32_t i = 0; i < messageLineCount; ++i)
        if (auto* label = dynamic_cast<Label*>(form_.findControl(messageFirstLine + i)))
            label->setTextString(lines[static_cast<size_t>(i)]);
    const ButtonSet& set = buttonSets[buttonSet_];
    for (int32_t i = 0; i < 3; ++i) {
        auto* button = dynamic_cast<Switch*>(form_.findControl(messageFirstButton + i));
        if (!button) continue;
        const char* caption = set.captions[i];
        if (caption) button->setText(caption);
        button->setVisible(caption != nullptr);
    }
    if (autoAnswerOn_) timer_ = startTimer(autoAnswerPeriodMs, 0);
    const int32_t result = runModal(spec, mode);
    if (timer_) stopTimer(timer_);
    timer_ = nullptr;
    return result;
}

bool MessageDialog::handleEvent(int32_t id, void* data) {
    if (id == EventTimer && autoAnswerOn_ && timer_ && data &&
        static_cast<TimerEventData*>(data)->timer == timer_) {
        answer_ = autoAnswer_;
        close();
    }
    return ModalDialog::handleEvent(id, data);
}

int32_t MessageDialog::onOk() {
    answer_ = buttonSets[buttonSet_].enterAnswer;
    return ModalDialog::onOk();
}

int32_t MessageDialog::onCancel() {
    answer_ = buttonSets[buttonSet_].escapeAnswer;
    return ModalDialog::onCancel();
}

bool MessageDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return false;
    const int32_t index = controlId - messageFirstButton;
    if (index < 0 || index > 2) return true;
    const int32_t answer = buttonSets[buttonSet_].answers[index];
    if (answer != unchanged) answer_ = answer;
    close();
    return true;
}
