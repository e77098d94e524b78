#pragma once
// Draws a form into a picture as the program would show it, for review outside the program: the form is
// loaded by id from the resource table, or read from an FRM record, with the picture and font maps of the
// program. A table without its own picture map PM 1 and font map FM 1 (before the program ships them) is
// completed with the fixture resources, so that text and sample pictures still show. The forms run in update
// mode 2, as in the program. The picture is opaque, as a window shows it. Needs the toolkit started (xglInit)
// and the control kinds registered. GUI thread only.

#include "xgl/src/ResourceProvider.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Form;
class Picture;
class ResourceTable;

class FormRenderer {
public:
    enum class Result { Rendered, Incomplete, Failed };

    // program: the resource table (null: the program's own).
    explicit FormRenderer(const ResourceModule* program);
    ~FormRenderer();

    // Draws the form resource of that id. Incomplete: its record stops early or names an unknown kind, and
    // what was read is drawn; Failed: nothing could be drawn (message says why).
    Result renderResource(int32_t id, Picture& out, std::string& message);
    // The same for an FRM record.
    Result renderRecord(const std::vector<uint8_t>& record, Picture& out, std::string& message);

    bool usesFixtures() const { return fixtures_ != nullptr; }
    ResourceProvider& provider();

private:
    Result draw(Form& form, bool complete, Picture& out, std::string& message);

    std::unique_ptr<ResourceTable> fixtures_;
    std::unique_ptr<ResourceProvider> provider_;
    bool ready_ = false;
};
