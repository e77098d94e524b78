/*
 * Shows a message with up to three buttons and keeps the answer given. The constructor stores the
 * text and the button set; run() lays the text out, captions the buttons and starts the modal
 * loop. After that answer_ is set by a button, by Enter or Esc, or by the auto-answer timer.
 * Layout splits the text into paragraphs and wraps them to the label's width; if they need more
 * than the form's four lines it tries a second style, then enlarges the form.
 */
#include "ui/src/MessageDialog.h"

#include "resources/forms/DialogForms.h"

#include "xgl/src/FontManager.h"
#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextStyle.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Timer.h"

#include <algorithm>

using namespace dialogforms;

namespace {

constexpr int32_t setCount = 6;
// Works as a marker only as long as no answer has the value -1.
constexpr int32_t unchanged = -1;

struct ButtonSet {
    const char* captions[3]; // null: the button is hidden
    int32_t answers[3];      // unchanged: pressing it leaves the answer as it is
    int32_t enterAnswer;
    int32_t escapeAnswer;
};

// The index is the button set number that callers pass, so the order of the rows is fixed:
// showMessageById relies on 0 for OK, 1 for Ok and Cancel, and 2 for Yes and No.
constexpr ButtonSet buttonSets[setCount] = {
    {{"OK", nullptr, nullptr}, {AnswerOk, unchanged, unchanged}, AnswerOk, AnswerOk},
    {{"Ok", "Cancel", nullptr}, {AnswerOk, AnswerCancel, unchanged}, AnswerOk, AnswerCancel},
    {{"Yes", "No", nullptr}, {AnswerYes, AnswerNo, unchanged}, AnswerYes, AnswerNo},
    {{"Yes", "No", "Cancel"}, {AnswerYes, AnswerNo, AnswerCancel}, AnswerYes, AnswerCancel},
    {{"Retry", "Cancel", nullptr}, {AnswerRetry, AnswerCancel, unchanged}, AnswerRetry, AnswerCancel},
    {{"Abort", "Retry", "Ignore"}, {AnswerAbort, AnswerRetry, AnswerIgnore}, AnswerRetry, AnswerAbort},
};

} // namespace

// Cuts the text into lines at its breaks. The final character only closes the last line and is
// never stored, which is why MessageDialog appends a blank to its text: "Hi" arrives as "Hi " and
// yields "Hi".
std::vector<std::string> splitMessageText(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    // size() - 1 would wrap round for an empty text, which yields no lines at all.
    const size_t last = text.empty() ? 0 : text.size() - 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lineBreak = c == '\r' || c == '\n';
        if (!lineBreak && i != last) {
            line += c;
            continue;
        }
        lines.push_back(std::move(line));
        // A moved-from string has an unspecified value, so it is emptied before it is used again.
        line.clear();
        // A '\r' right after a break belongs to that break, so "A\n\rB " gives "A" and "B" with no
        // empty line between them. The test against last keeps i + 1 inside the text.
        if (lineBreak && i != last && text[i + 1] == '\r') ++i;
    }
    return lines;
}

// Takes the first four lines without wrapping them; further ones are dropped and missing ones stay
// empty.
std::array<std::string, 4> splitMessageLines(const std::string& text) {
    std::array<std::string, 4> lines;
    std::vector<std::string> all = splitMessageText(text);
    for (size_t i = 0; i < lines.size() && i < all.size(); ++i)
        lines[i] = std::move(all[i]);
    return lines;
}

namespace {

bool messageFits(const TextStyle& style, std::string_view text, int32_t width) {
    return style.measure(text, -1) <= width;
}

std::string_view trimMessageBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// How many leading bytes of text end the longest run of whole characters that fits; at least one character.
size_t messageWordCut(const TextStyle& style, std::string_view text, int32_t width) {
    size_t fitting = 0;
    size_t separator = 0;
    size_t end = 0;
    while (end < text.size()) {
        size_t next = end + 1;
        // Continuation bytes of UTF-8 have the bit pattern 10xxxxxx; stepping over them keeps a
        // character of several bytes whole.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        // The first character is taken even if it is too wide; otherwise the cut could be 0 and
        // the loop in wrapMessageLines would never end.
        if (fitting > 0 && !messageFits(style, text.substr(0, next), width)) break;
        fitting = next;
        if (text[end] == '\\' || text[end] == '/') separator = next;
        end = next;
    }
    // A cut just after a slash is preferred to one inside a name. With room for 8 characters of
    // equal width, "/home/ab/cdef" fits up to 8 but is cut at 6, giving "/home/" and then
    // "ab/cdef".
    return separator > 0 && separator < fitting ? separator : fitting;
}

} // namespace

std::vector<std::string> wrapMessageLines(const std::vector<std::string>& lines, const TextStyle* style,
                                          int32_t width) {
    // Without a font nothing can be measured, so the lines are returned unwrapped.
    if (!style || !style->mainFont()) return lines;
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
        std::string_view rest = line;
        while (!messageFits(*style, rest, width)) {
            // The last blank whose text before it still fits; the widths grow with the blank's place.
            size_t cut = std::string_view::npos;
            // Searching from 1 keeps the cut above zero, so each round shortens rest. With room
            // for 10 characters of equal width, "Save the new file" has blanks at 4, 8 and 12; the
            // text before 12 is too wide, so the cut is 8 and the lines are "Save the" and "new
            // file".
            for (size_t blank = rest.find(' ', 1); blank != std::string_view::npos;
                 blank = rest.find(' ', blank + 1)) {
                const std::string_view head = trimMessageBlanks(rest.substr(0, blank));
                if (head.empty()) continue;
                if (!messageFits(*style, head, width)) break;
                cut = blank;
            }
            if (cut == std::string_view::npos) cut = messageWordCut(*style, rest, width);
            wrapped.emplace_back(trimMessageBlanks(rest.substr(0, cut)));
            rest.remove_prefix(cut);
            // Blanks at a cut belong to neither line, so the next one starts with its first word.
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            if (rest.empty()) break;
        }
        // An empty paragraph is kept as a blank line, while a rest used up by the last cut adds
        // none.
        if (!rest.empty() || line.empty()) wrapped.emplace_back(rest);
    }
    return wrapped;
}

// A set number outside the table falls back to set 0. answer_ is computed from buttonSet_, and
// members are initialised in the order of their declaration, so buttonSet_ has to be declared
// first in the class.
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

// Has to be called before run(), which starts the timer only if autoAnswerOn_ is already set.
void MessageDialog::setAutoAnswer(int32_t answer) {
    autoAnswer_ = answer;
    autoAnswerOn_ = true;
}

void MessageDialog::layOutText() {
    const std::vector<std::string> paragraphs = splitMessageText(text_);
    auto* first = dynamic_cast<Label*>(form_.findControl(messageFirstLine));
    auto* lastOfForm = dynamic_cast<Label*>(form_.findControl(messageFirstLine + messageLineCount - 1));
    if (!first || !lastOfForm) {
        // A form without its lines: whatever labels there are take the first lines.
        for (int32_t i = 0; i < messageLineCount; ++i)
            if (auto* label = dynamic_cast<Label*>(form_.findControl(messageFirstLine + i)))
                label->setTextString(static_cast<size_t>(i) < paragraphs.size() ? paragraphs[i] : "");
        shownLines_ = paragraphs;
        return;
    }
    const TextBox& face = first->box();
    // Margins take their share of the label, so only what remains counts. The first label's width
    // and style are used to wrap all lines.
    const int32_t width = first->bounds().width() - face.leftMargin() - face.rightMargin();
    shownStyle_ = face.style().id();
    shownLines_ = wrapMessageLines(paragraphs, face.style().object(), width);
    if (shownLines_.size() > static_cast<size_t>(messageLineCount)) {
        FontManager* fonts = form_.fontManager();
        // Needed here only for measuring; the wrapped lines are plain strings and do not depend on
        // the style once it is released.
        TextStyle* narrow = fonts ? fonts->acquire(messageNarrowStyle, form_.builtInPicturesOnly()) : nullptr;
        if (narrow) {
            std::vector<std::string> narrowLines = wrapMessageLines(paragraphs, narrow, width);
            // The second style is taken only if it saves at least one line; with equal counts the
            // form's own style stays.
            if (narrowLines.size() < shownLines_.size()) {
                shownLines_ = std::move(narrowLines);
                shownStyle_ = messageNarrowStyle;
            }
        }
        if (fonts) fonts->release(messageNarrowStyle);
    }
    // Lines beyond maxLines are dropped without a mark in the text.
    if (shownLines_.size() > static_cast<size_t>(maxLines)) shownLines_.resize(maxLines);
    // Lines past the form's four are copies of its last one, a line lower each; the buttons, the background
    // and the box move down with them.
    const int32_t lineCount = std::max(static_cast<int32_t>(shownLines_.size()), messageLineCount);
    // If the first label's top is 20 and the fourth's is 80, spacing is 60 and step is 20. Six
    // lines then give a grow of 40, and the fifth and sixth labels lie 20 and 40 below the fourth.
    // lineCount is at least four, so grow is not negative.
    const int32_t spacing = lastOfForm->bounds().top - first->bounds().top;
    const int32_t step =
        messageLineCount > 1 ? spacing / (messageLineCount - 1) : lastOfForm->bounds().height();
    const int32_t grow = (lineCount - messageLineCount) * step;
    for (int32_t i = messageLineCount; i < lineCount; ++i) {
        if (form_.findControl(messageFirstLine + i)) continue;
        auto* line = new Label;
        line->setKindName(Label::kind);
        // The ids run on from the form's own, from 104 upwards, so the last loop finds added
        // labels and original ones alike.
        line->setId(messageFirstLine + i);
        Rect rect = lastOfForm->bounds();
        rect.top += (i - messageLineCount + 1) * step;
        rect.bottom += (i - messageLineCount + 1) * step;
        line->setBounds(rect);
        line->setLayer(static_cast<uint32_t>(lastOfForm->layer()));
        const TextBox& model = lastOfForm->box();
        TextBox& box = line->box();
        box.setKind(model.kind());
        box.setColour(model.colour());
        box.style().setId(model.style().id(), nullptr, false);
        box.setHorizontalAlignment(model.horizontalAlignment());
        box.setVerticalAlignment(model.verticalAlignment());
        box.setLeftMargin(model.leftMargin());
        box.setRightMargin(model.rightMargin());
        box.setTopMargin(model.topMargin());
        box.setBottomMargin(model.bottomMargin());
        form_.addControl(line);
    }
    if (grow > 0) {
        for (int32_t i = 0; i < 3; ++i)
            if (Control* button = form_.findControl(messageFirstButton + i)) {
                Rect rect = button->bounds();
                rect.top += grow;
                rect.bottom += grow;
                button->setBounds(rect);
            }
        if (Control* background = form_.findControl(messageBackground)) {
            Rect rect = background->bounds();
            // Only the bottom edge moves: the background stretches, while the buttons shift as a
            // whole.
            rect.bottom += grow;
            background->setBounds(rect);
        }
        view()->setFormSize(&form_, form_.width(), form_.height() + grow);
    }
    // Covers at least four labels, so those without a line are set to an empty text.
    for (int32_t i = 0; i < lineCount; ++i) {
        auto* label = dynamic_cast<Label*>(form_.findControl(messageFirstLine + i));
        if (!label) continue;
        if (label->box().style().id() != shownStyle_) {
            label->setTextStyle(label->box(), shownStyle_);
            label->invalidate(0);
        }
        label->setTextString(static_cast<size_t>(i) < shownLines_.size() ? shownLines_[i] : "");
    }
}

int32_t MessageDialog::run(const WindowSpec& spec, int32_t mode) {
    layOutText();
    const ButtonSet& set = buttonSets[buttonSet_];
    for (int32_t i = 0; i < 3; ++i) {
        auto* button = dynamic_cast<Switch*>(form_.findControl(messageFirstButton + i));
        if (!button) continue;
        const char* caption = set.captions[i];
        if (caption) button->setText(caption);
        button->setVisible(caption != nullptr);
    }
    if (autoAnswerOn_) timer_ = startTimer(autoAnswerPeriodMs, 0);
    // The result tells how the modal loop ended; which answer was given is read through answer().
    const int32_t result = runModal(spec, mode);
    if (timer_) stopTimer(timer_);
    timer_ = nullptr;
    return result;
}

bool MessageDialog::handleEvent(int32_t id, void* data) {
    if (id == EventTimer && autoAnswerOn_ && timer_ && data &&
        static_cast<TimerEventData*>(data)->timer == timer_) {
        // Replaces the Esc answer held since the constructor, and does so before the box closes.
        answer_ = autoAnswer_;
        close();
    }
    return ModalDialog::handleEvent(id, data);
}

// Records the set's Enter answer, which need not be that of the first button: in the last set it
// is Retry, not Abort.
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
    // Button ids 1 to 3 become indexes 0 to 2, so id 2 in set 1 gives AnswerCancel.
    const int32_t index = controlId - messageFirstButton;
    if (index < 0 || index > 2) return true;
    const int32_t answer = buttonSets[buttonSet_].answers[index];
    // A button without an answer of its own still closes the box, and the answer held so far
    // stands.
    if (answer != unchanged) answer_ = answer;
    close();
    return true;
}
