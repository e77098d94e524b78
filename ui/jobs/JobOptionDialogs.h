#pragma once
// The two small questions before an import and an export. ImportOptionsDialog (form 15): include the
// subfolders, analyse the imported tracks, overwrite the collection's entries. ExportOptionsDialog (form 16):
// the exported playlist's title, the destination folder (typed or chosen with "..."), and whether the tags
// are written into the exported files. Each fills its form from its fields, runs, and reads the form back
// (whatever the result). GUI thread; they live on the stack of their command.

#include "ui/src/ModalDialog.h"

#include "gp/src/Common/Path.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"

#include <cstdint>
#include <functional>
#include <string>

class ImportOptionsDialog : public ModalDialog, protected ControlListener {
public:
    explicit ImportOptionsDialog(FormViewSite* owner);
    ~ImportOptionsDialog() override;

    int32_t run(const WindowSpec& spec, int32_t mode);

    bool includeSubfolders = true;
    bool analyse = true;
    bool overwrite = false;

    Form& form() { return form_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    Form form_;
};

class ExportOptionsDialog : public ModalDialog, protected ControlListener {
public:
    explicit ExportOptionsDialog(FormViewSite* owner);
    ~ExportOptionsDialog() override;

    int32_t run(const WindowSpec& spec, int32_t mode);

    Path destination;
    std::string title = "Playlist";
    bool writeTags = true;

    // The folder chooser behind "..." (the platform's chooser unless replaced): gets the start folder (empty
    // when the destination does not exist) and gives the chosen folder; false when the user backed out.
    std::function<bool(const Path& start, Path& chosen)> chooseFolder;

    Form& form() { return form_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    void browse();

    Form form_;
};
