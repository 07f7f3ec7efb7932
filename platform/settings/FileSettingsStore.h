// Settings kept in a file of the user's config folder, by default
// $XDG_CONFIG_HOME/Ostrevan/Dravik/settings (or ~/.config/...). Every change rewrites the
// file through a temporary one and a rename, so a crash never leaves half a file; a link
// is written through and stays a link. A damaged file (or anything but a regular file)
// reads as no values, and before the next write is kept under the first free name of
// settings.damaged, settings.damaged.1, ... A file that is there but cannot be read
// (permissions, an I/O error), or a link to anything but a regular file, is left as it is
// and nothing is saved over it. Either, and
// a settings save that fails, is said on standard error.
#pragma once

#include "platform/settings/ConfigFile.h"
#include "platform/settings/MemorySettingsStore.h"

#include <string>

class FileSettingsStore : public MemorySettingsStore
{
public:
    // The folder of the key; empty when neither XDG_CONFIG_HOME nor a home folder is known.
    static std::string DefaultFolder();

    explicit FileSettingsStore(std::string folder = DefaultFolder());

    // Creates the folder when absent and reads the file.
    bool Open() override;
    void Close() override;
    bool Set(const char* name, SettingType type, const void* pData, uint32_t size) override;

    const std::string& FilePath() const { return m_filePath; }
    // The text of the file for a set of values, and back. Parse takes what a hand edit
    // leaves (blank lines, CRLF, trailing blanks, no final newline) and fails on any other
    // damage, with *pError naming the line and the fault.
    static std::string Format(const std::vector<SettingValue>& values);
    static bool Parse(const std::string& text, std::vector<SettingValue>* pValues, std::string* pError = nullptr);

private:
    bool Write();
    // Moves a damaged file read to the first free kept name: 0, or the errno (said) when it cannot.
    int KeepDamaged();
    // Says once per store why the settings are not saved.
    void ReportNotSaved(const std::string& what);

    std::string m_folder;
    std::string m_filePath;
    // The file on disk was read and is damaged; it is moved aside before the first write,
    // when it is still the file read.
    bool m_bDamaged = false;
    ConfigFileIdentity m_Identity;
    // The file on disk could not be read at all: nothing is written over it.
    bool m_bUnreadable = false;
    bool m_bNotSavedReported = false;
    // The last read failure said, so reopening the same file says it once.
    std::string m_sReadFailure;
};
