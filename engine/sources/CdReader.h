#pragma once
// The audio-CD layer of the program: two CD drive slots (letters set by the application), the drives'
// tables of contents for the collection, and the CD reader thread that fills the sector rings of up to
// three open CD track sources (CdTrackSource.h) from the drives. A CD track is the entry "X:\TrackNN.cda"
// on the drive's letter.
// Threads: start and stop on the main thread at program start and exit; the drive operations on the GUI
// thread (or a job thread while the GUI waits); the sources on the decks' loader and timer threads.

#include <cstdint>

constexpr int32_t cdDriveSlots = 2;

// Starts the reader thread; false when it runs already or cannot be started.
bool startCdReader();
// Releases the drives, clears the letters and ends the reader thread.
void stopCdReader();
// Releases the drive of that slot (0 or 1) and gives the slot the upper-case first character of letter
// (null or "" leaves it without a drive).
void setCdDriveLetter(int32_t slot, const char* letter);

// The number of tracks of the disc in the drive that driveText ("E:", any case) names, 0 when the letter is
// in no slot or the drive cannot be read or holds no audio track. reopen reads the drive afresh.
int32_t cdOpenDrive(const char* driveText, bool reopen);
void cdReleaseDrive(const char* driveText);
// The length of track index + 1 of an open drive in whole seconds (rounded); false when the drive is not
// open, index is not below its track count or names a data track.
bool cdTrackLength(const char* driveText, int32_t index, int32_t* seconds);
// (minute × 60 + second) × 75 + frame of a packed address.
int32_t msfToFrames(int32_t packed);
