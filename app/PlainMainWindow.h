#pragma once
// The main window the program opens while it has no user interface of its own: an empty frame of the
// smallest full-screen size in the panel colour, titled with the application's name. Closing it asks the
// application to quit, as the real main window does. GUI thread only.

#include "app/AppMainWindow.h"

#include "uia/src/MainFrame.h"
#include "uia/src/Picture.h"

class PlainMainWindow : public AppMainWindow {
public:
    static constexpr int32_t width = 800;
    static constexpr int32_t height = 600;
    static constexpr uint32_t panelColour = 0xFF1E2A2A;

    explicit PlainMainWindow(CxApp& app);
    ~PlainMainWindow() override;

    bool open() override;
    void loadSettings() override {}
    void saveSettings() override {}
    void setFontSize(int32_t) override {}
    bool canQuit() override;
    void showList(int32_t, Playlist*) override {}
    void driveChanged(VolumeChange, const Volume&) override {}
    void updateCaseNames() override {}
    void layoutSize(int32_t& w, int32_t& h) override;
    void resizeLayout(int32_t w, int32_t h) override;
    FormViewSite* dialogSite() override { return nullptr; }
    Window& frame() override { return frame_; }

private:
    class Frame : public MainFrame {
    public:
        explicit Frame(PlainMainWindow& owner) : owner_(owner) {}
        bool handleEvent(int32_t id, void* data) override;

    private:
        PlainMainWindow& owner_;
    };

    CxApp& app_;
    Frame frame_{*this};
    Picture picture_;
};
