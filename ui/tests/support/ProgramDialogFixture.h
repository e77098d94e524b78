#pragma once
// Dialog tests on the program's own resources: the embedded forms, pictures and text styles instead of the
// stand-ins. snapshot writes what a running dialog's window shows as a PNG file for review (the test
// program must link the form renderer's PNG writer and define DIALOG_PREVIEW_DIR).

#include "DialogFixture.h"

#include "resources/EmbeddedResources.h"
#include "ui/src/ModalDialog.h"
#include "uia/src/Picture.h"
#include "xgl/testing/PngFile.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class ProgramDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        provider->exit();
        provider = std::make_unique<ResourceProvider>(&embeddedResources());
        ASSERT_TRUE(provider->init(1, 1));
        site = std::make_unique<OwnerSite>(provider.get());
        services.site = site.get();
    }

#ifdef DIALOG_PREVIEW_DIR
    void snapshot(ModalDialog& dialog, const std::string& name) {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(video->readWindowPixels(dialog.handle(), pixels, width, height));
        Picture picture;
        ASSERT_TRUE(picture.setSize(uint32_t(width), uint32_t(height), true));
        std::copy(pixels.begin(), pixels.end(), picture.pixels());
        std::string error;
        EXPECT_TRUE(writePng(picture, std::string(DIALOG_PREVIEW_DIR) + "/" + name + ".png", error)) << error;
    }
#endif
};
