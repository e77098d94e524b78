#pragma once
// The description of a recorded mix that a QXL file carries beside its list (the MIX element): title,
// location of the mix file and comment. The mix recorder provides it when it writes or reads its playlist;
// the QXL reader and writer see the recorder only through this face. Used on the thread that reads or
// writes the file.

#include <string>

class QxlMix {
public:
    virtual ~QxlMix() = default;

    virtual std::string title() const = 0;
    // The location of the mix file in the program's form; "" when it has none (no MIX is written then).
    virtual std::string location() const = 0;
    virtual std::string comment() const = 0;
    virtual void setTitle(const std::string& text) = 0;
    virtual void setLocation(const std::string& text) = 0;
    virtual void setComment(const std::string& text) = 0;

protected:
    QxlMix() = default;
    QxlMix(const QxlMix&) = default;
    QxlMix& operator=(const QxlMix&) = default;
};
