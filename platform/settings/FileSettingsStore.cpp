// The settings file: its text format, reading, and the replace-by-rename write.
#include "platform/settings/FileSettingsStore.h"

#include "platform/settings/ConfigFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Keeps the settings in memory and mirrors them to a text file: a header line, one typed value per
// line, then an end line. Open reads the file through Parse into m_values and sorts a bad one into
// damaged, which a save may replace once it is set aside, or unreadable, which blocks saving. Each
// Set that the memory store accepts rewrites the whole file from Format, so Open has to come first
// to set those flags and the file's identity. Format and Parse must change together, since each
// file written has to read back.
constexpr const char* HEADER = "Dravik settings 1";
constexpr const char* END_LINE = "end";
constexpr const char* UTF8_BOM = "\xEF\xBB\xBF";
// Kept damaged copies: settings.damaged, then settings.damaged.1 and on.
constexpr int MAX_KEPT_COPIES = 10000;

// Takes both cases, though Format writes lower case only, so hand-edited escapes read too. The -1
// must be tested before the digit is used.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// The field includes its surrounding quotes. *pBytes is written only when the whole field is
// valid.
bool ParseString(const std::string& field, std::string* pBytes)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
    {
        return false;
    }
    std::string bytes;
    for (size_t i = 1; i + 1 < field.size(); ++i)
    {
        char c = field[i];
        if (c == '"')
        {
            return false;
        }
        if (c != '\\')
        {
            // Format escapes these bytes, so a raw one, even a tab or a UTF-8 letter, makes the
            // line invalid.
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            {
                return false;
            }
            bytes += c;
            continue;
        }
        // A backslash right before the closing quote has nothing left to escape: the field "a\"
        // fails here.
        if (i + 1 >= field.size() - 1)
        {
            return false;
        }
        char next = field[++i];
        if (next == '\\' || next == '"')
        {
            bytes += next;
        }
        else if (next == 'x' && i + 2 < field.size() - 1 && HexDigit(field[i + 1]) >= 0 && HexDigit(field[i + 2]) >= 0)
        {
            // For "\x41" the digits give 4 * 16 + 1 = 65, the letter A; the skip then leaves i on
            // the last digit for the loop to step over.
            bytes += static_cast<char>(HexDigit(field[i + 1]) * 16 + HexDigit(field[i + 2]));
            i += 2;
        }
        else
        {
            return false;
        }
    }
    *pBytes = std::move(bytes);
    return true;
}

// The number is stored as its four bytes in the machine's own order, which Format copies back the
// same way.
bool ParseDword(const std::string& field, std::string* pBytes)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; 4294967296 has ten
    // too and is caught by the range check below.
    if (field.empty() || field.size() > 10)
    {
        return false;
    }
    unsigned long long value = 0;
    for (char c : field)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull)
    {
        return false;
    }
    uint32_t dword = static_cast<uint32_t>(value);
    *pBytes = std::string(reinterpret_cast<const char*>(&dword), sizeof(dword));
    return true;
}

// One value line; null when it reads, else what is wrong with it.
const char* ParseValueLine(const std::string& line, SettingValue* pValue)
{
    // Only the first two spaces separate fields, so a quoted string may hold spaces itself.
    size_t firstSpace = line.find(' ');
    size_t secondSpace = firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string::npos)
    {
        return "not a type, a name and a value";
    }
    std::string kind = line.substr(0, firstSpace);
    pValue->m_sName = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::string field = line.substr(secondSpace + 1);
    if (!MemorySettingsStore::IsValidName(pValue->m_sName))
    {
        return "not a valid value name";
    }
    if (kind == "dword")
    {
        pValue->m_Type = SETTING_DWORD;
        return ParseDword(field, &pValue->m_sBytes) ? nullptr : "not a number from 0 to 4294967295";
    }
    if (kind == "string")
    {
        pValue->m_Type = SETTING_STRING;
        return ParseString(field, &pValue->m_sBytes) ? nullptr : "not a valid quoted string";
    }
    return "the type is neither dword nor string";
}

// Returns false so that Parse can report and give up in one statement; pError may be null.
bool ParseFailure(std::string* pError, std::string text)
{
    if (pError != nullptr)
    {
        *pError = std::move(text);
    }
    return false;
}

std::string LineFault(int line, const char* what)
{
    return "line " + std::to_string(line) + ": " + what;
}
}

std::string FileSettingsStore::DefaultFolder()
{
    return DefaultConfigFolder();
}

// An empty folder is not replaced by the default one here: it leaves the path empty, and Open then
// refuses.
FileSettingsStore::FileSettingsStore(std::string folder)
    : m_folder(std::move(folder)), m_filePath(m_folder.empty() ? std::string() : m_folder + "/settings")
{
}

std::string FileSettingsStore::Format(const std::vector<SettingValue>& values)
{
    std::string text = std::string(HEADER) + "\n";
    for (const SettingValue& value : values)
    {
        if (value.m_Type == SETTING_DWORD)
        {
            // The value must hold at least four bytes, as this copies them without checking.
            uint32_t dword = 0;
            std::memcpy(&dword, value.m_sBytes.data(), sizeof(dword));
            text += "dword " + value.m_sName + " " + std::to_string(dword) + "\n";
            continue;
        }
        text += "string " + value.m_sName + " \"";
        for (char c : value.m_sBytes)
        {
            // Where char is signed, a byte such as 0xC3 would be negative and print as more than
            // two hex digits; the unsigned copy gives \xc3. Newlines are escaped here as well,
            // which keeps each value on one line.
            unsigned char u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\')
            {
                text += '\\';
                text += c;
            }
            else if (u >= 0x20 && u < 0x7F)
            {
                text += c;
            }
            else
            {
                // Backslash, x, two digits and the terminating zero.
                char escaped[5];
                std::snprintf(escaped, sizeof(escaped), "\\x%02x", u);
                text += escaped;
            }
        }
        text += "\"\n";
    }
    text += std::string(END_LINE) + "\n";
    return text;
}

// Values collect in a local and reach *pValues only when the whole text is valid, so one bad line
// rejects the file and no partial set gets out.
bool FileSettingsStore::Parse(const std::string& text, std::vector<SettingValue>* pValues, std::string* pError)
{
    std::vector<SettingValue> values;
    size_t pos = 0;
    int lineNumber = 0;
    bool sawEnd = false;
    while (pos < text.size())
    {
        // The last line may lack its newline: a hand edit, not a cut, since "end" must follow.
        size_t newline = text.find('\n', pos);
        size_t stop = newline == std::string::npos ? text.size() : newline;
        std::string line = text.substr(pos, stop - pos);
        // Without a final newline this goes one past the end of the text, which ends the loop.
        pos = stop + 1;
        ++lineNumber;
        // An editor's byte-order mark, CRLF, indentation and trailing blanks are no damage.
        if (lineNumber == 1 && line.compare(0, 3, UTF8_BOM) == 0)
        {
            line.erase(0, 3);
        }
        // Blanks inside a string are not at risk, since its closing quote comes after them. A line
        // of blanks alone ends up empty here.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        {
            line.pop_back();
        }
        line.erase(0, line.find_first_not_of(" \t"));
        if (lineNumber == 1)
        {
            // The header has to be the very first line; a blank line ahead of it is a fault.
            if (line != HEADER)
            {
                return ParseFailure(pError, LineFault(lineNumber, "not \"Dravik settings 1\""));
            }
            continue;
        }
        // Tested before sawEnd, so blank lines after the end line do no harm.
        if (line.empty())
        {
            continue;
        }
        if (sawEnd)
        {
            return ParseFailure(pError, LineFault(lineNumber, "text after \"end\""));
        }
        if (line == END_LINE)
        {
            sawEnd = true;
            continue;
        }
        SettingValue value;
        if (const char* what = ParseValueLine(line, &value))
        {
            return ParseFailure(pError, LineFault(lineNumber, what));
        }
        values.push_back(std::move(value));
    }
    if (lineNumber == 0)
    {
        return ParseFailure(pError, "the file is empty");
    }
    if (!sawEnd)
    {
        // Every file the game writes ends in "end": without it the file was cut short.
        return ParseFailure(pError, "the file ends after line " + std::to_string(lineNumber) + " without \"end\"");
    }
    *pValues = std::move(values);
    return true;
}

// Returns false only when there is no usable folder. A missing, damaged or unreadable file still
// opens the store, with no values, so callers fall back to their defaults. The state is reset
// first because the store may be opened again.
bool FileSettingsStore::Open()
{
    m_values.clear();
    m_bOpen = false;
    m_bDamaged = false;
    m_bUnreadable = false;
    if (m_folder.empty())
    {
        ReportNotSaved("the settings are neither read nor saved: neither XDG_CONFIG_HOME nor a home folder is known");
        return false;
    }
    if (int error = MakeConfigFolders(m_folder))
    {
        ReportNotSaved("the settings are neither read nor saved: the folder " + ShownBytes(m_folder) +
                       " cannot be made (" + std::strerror(error) + ")");
        return false;
    }
    std::string text;
    std::string reason;
    int error = 0;
    // m_Identity records which file was read, so that KeepDamaged later moves that one and not a
    // newer file at the same path.
    switch (ReadConfigFile(m_filePath, &text, &error, nullptr, &m_Identity))
    {
    // A first run: the store opens empty and nothing is reported.
    case CONFIG_MISSING: break;
    case CONFIG_READ:
        if (!Parse(text, &m_values, &reason))
        {
            m_values.clear();
            m_bDamaged = true;
        }
        break;
    case CONFIG_NOT_REGULAR:
        reason = "not a regular file";
        m_bDamaged = true;
        break;
    case CONFIG_TOO_BIG:
        reason = "larger than 1 MiB";
        m_bDamaged = true;
        break;
    case CONFIG_LINK_NOT_REGULAR:
        // A link to a folder or a device: what it points at is not the game's to move.
        reason = "not a regular file";
        // Unlike m_bDamaged, which lets the next save set the file aside and write a new one, this
        // flag makes Write refuse.
        m_bUnreadable = true;
        break;
    case CONFIG_FAILED:
        // Not the content's fault: the player's values are still in it, so it stays.
        reason = std::strerror(error);
        m_bUnreadable = true;
        break;
    }
    if (!m_bDamaged && !m_bUnreadable)
    {
        // Once the file reads well or is gone, the same fault coming back later is reported again.
        m_sReadFailure.clear();
    }
    else
    {
        const std::string message = "Dravik: the settings file " + ShownBytes(m_filePath) + " cannot be read (" +
                                    reason +
                                    (m_bUnreadable ? "); defaults are used and the settings are not saved\n"
                                                   : "); defaults are used\n");
        // Said once however often the game reopens the same file.
        if (message != m_sReadFailure)
        {
            std::fputs(message.c_str(), stderr);
            m_sReadFailure = message;
        }
    }
    m_bOpen = true;
    return true;
}

// Writes nothing: each successful Set has already put its value on disk.
void FileSettingsStore::Close()
{
    m_values.clear();
    m_bOpen = false;
}

bool FileSettingsStore::Set(const char* name, SettingType type, const void* pData, uint32_t size)
{
    // The memory store goes first because Write formats m_values; a value it refuses never causes
    // a write. False can also mean that only the write failed.
    return MemorySettingsStore::Set(name, type, pData, size) && Write();
}

void FileSettingsStore::ReportNotSaved(const std::string& text)
{
    // Every Set rewrites the file: the game's save would say the same thing eight times.
    if (!m_bNotSavedReported)
    {
        std::fprintf(stderr, "Dravik: %s\n", text.c_str());
        // Open does not reset this, so after the first message later ones stay silent, even for
        // another reason.
        m_bNotSavedReported = true;
    }
}

// Runs as a step inside ReplaceFileWhole: 0 lets the replacement go on, an errno stops it.
int FileSettingsStore::KeepDamaged()
{
    if (!m_bDamaged)
    {
        return 0;
    }
    std::string kept;
    const int error = KeepDamagedCopy(m_filePath, m_Identity, MAX_KEPT_COPIES, &kept);
    if (error == 0)
    {
        std::fprintf(stderr, "Dravik: the damaged settings file is kept as %s\n", ShownBytes(kept).c_str());
    }
    else if (error != ENOENT) // gone meanwhile, or another file in its place: nothing to keep
    {
        ReportNotSaved("the settings are not saved: the damaged file " + ShownBytes(m_filePath) +
                       " cannot be kept as " + ShownBytes(kept) + " (" + std::strerror(error) + ")");
        return error;
    }
    // Cleared so that the next save does not move the good file aside as damaged.
    m_bDamaged = false;
    return 0;
}

bool FileSettingsStore::Write()
{
    // Silent, because Open has already said that the settings are not saved.
    if (m_bUnreadable)
    {
        return false;
    }
    int error = 0;
    // Receives the path where links end, so the messages name the place that failed and not the
    // link.
    std::string target;
    // The damaged file goes aside only once its successor is whole, so a save that fails
    // leaves it where it was.
    switch (ReplaceFileWhole(m_filePath, Format(m_values), &error, &target, [this](const std::string&) {
        return KeepDamaged();
    }))
    {
    case FILE_REPLACED: return true;
    case FILE_STEP_FAILED: return false; // said by KeepDamaged
    case FILE_CREATE_FAILED:
        // Through a link, the folder the temporary file was to go in is the target's.
        ReportNotSaved("the settings are not saved: no file can be made in " +
                       ShownBytes(target.substr(0, target.rfind('/'))) + " (" + std::strerror(error) + ")");
        return false;
    case FILE_NOT_REGULAR:
        ReportNotSaved("the settings are not saved: " + ShownBytes(m_filePath) +
                       " is a link to something that is not a regular file, which is left as it is");
        return false;
    case FILE_WRITE_FAILED:
    case FILE_RENAME_FAILED:
    default:
        ReportNotSaved("the settings are not saved: " + ShownBytes(target) + " cannot be replaced (" +
                       std::strerror(error) + ")");
        return false;
    }
}
