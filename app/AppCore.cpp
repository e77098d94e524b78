#include "app/AppCore.h"

#include "app/AppFileTypes.h"
#include "app/AppMainWindow.h"
#include "app/AppWorkerThread.h"

#include "collection/CollectionValues.h"
#include "collection/drives/FileCheckServices.h"
#include "collection/id3/Id3TagAccess.h"
#include "collection/qxl/QxlServices.h"
#include "engine/controls/ControlId.h"
#include "engine/controls/ControlParameterTable.h"
#include "ui/src/AppDialogs.h"
#include "ui/src/MessageDialog.h"

#include <ctime>
#include <string>

namespace {

FileCheckServices fileCheckServices;

// The answer of a question nobody is there to see: the one that does least.
int32_t unaskedAnswer(int32_t buttonSet) {
    switch (buttonSet) {
    case 1:
    case 3:
    case 4:
        return AnswerCancel;
    case 2:
        return AnswerNo;
    case 5:
        return AnswerAbort;
    default:
        return AnswerOk;
    }
}

} // namespace

AppCore::AppCore() : worker_(std::make_unique<AppWorkerThread>(*this)) {
    Playlist& deckList = deckPlaylist();
    deckList.viewBit = 2;
    deckList.marksMembers = 1;
    deckList.parent = &collection();
    for (size_t i = 0; i < specialLists_.size(); ++i) {
        specialLists_[i].viewBit = 4u << i;
        if (&specialLists_[i] != &collection()) specialLists_[i].parent = &collection();
    }
    collection().keepsBrowseSets = 1;
    // The lists the program keeps in files take no file whose name a list file cannot hold.
    for (Playlist* kept : {&collection(), &deckList, &playlistsList()})
        kept->refusesUnstorableFiles = 1;
    for (int32_t i = 0; i < caseCount; ++i) {
        Playlist& list = caseList(i);
        list.viewBit = 128u << i;
        list.refusesUnstorableFiles = 1;
        list.parent = &collection();
        list.setName(("Case " + std::to_string(i + 1)).c_str());
    }
    audioCdList(0).viewBit = 4096;
    audioCdList(1).viewBit = 8192;
    for (Playlist& list : cdLists_)
        list.parent = &collection();
    currentList_ = &deckList;

    // The preview deck's two parameters ("Preview Deck Start/Stop", "Preview Deck Seek Position").
    for (const ControlParameterRow& row : applicationControlParameterRows())
        if (row.id == ControlPreviewDeckStartStop || row.id == ControlPreviewDeckSeekPosition)
            registry().add(makeControlParameter(row));
}

AppCore::~AppCore() = default;

bool AppCore::open() {
    registerAppFileTypes(fileTypeToken_);
    registerAppDragTypes();
    // The date of import and last-played stamps; the system clock's date in UTC.
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    setCollectionDefaults(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, 2);
    // What reading and writing the collection's files needs of the rest of the program: tag access behind
    // the track record, play times and presence checks behind the list readers.
    installId3TagAccess();
    setQxlServices(&fileCheckServices);
    return true;
}

void AppCore::unregisterOwnFileTypes() {
    unregisterAppFileTypes(fileTypeToken_);
}

Playlist* AppCore::listOf(int32_t index) {
    if (index == ListDeckPlaylist) return &deckPlaylist();
    if (index >= ListExplorer && index <= ListPlaylists)
        return &specialLists_[static_cast<size_t>(index - 1)];
    if (index == ListAudioCd0 || index == ListAudioCd1) return &audioCdList(index - ListAudioCd0);
    if (index >= ListCase1 && index <= ListCase9) return &caseList(index - ListCase1);
    return nullptr;
}

void AppCore::selectList(int32_t index) {
    currentListIndex_ = index;
    if (Playlist* list = listOf(index)) currentList_ = list;
    if (AppMainWindow* window = appWindow()) window->showList(index, currentList_);
}

void AppCore::setLiveMode(bool on) {
    liveMode = on;
    selectList(currentListIndex_);
}

void AppCore::setTerminalMode(bool on) {
    terminalMode = on;
    selectList(currentListIndex_);
}

void AppCore::onVolumeChange(VolumeChange change, const Volume& volume) {
    if (AppMainWindow* window = appWindow()) window->driveChanged(change, volume);
}

int32_t AppCore::showMessage(const std::string& text, int32_t buttonSet, int32_t autoAnswer,
                             bool useAutoAnswer, Window* parent) {
    if (messagesHeld()) return unaskedAnswer(buttonSet);
    return ::showMessage(text, buttonSet, autoAnswer, useAutoAnswer, parent);
}

bool AppCore::showMessageById(int32_t stringId, int32_t kind, bool useAutoAnswer, Window* parent) {
    // A plain message counts as read; a question as answered no.
    if (messagesHeld()) return kind == 0;
    return ::showMessageById(stringId, kind, useAutoAnswer, parent);
}

bool AppCore::askText(const std::string& prompt, std::string& text) {
    return ::askText(prompt, text);
}

bool AppCore::chooseDirectory(const std::string& prompt, Path& folder, Window* parent) {
    return ::chooseDirectory(prompt, folder, parent);
}
