// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows stand-in for JCS, Jazz2 and the other programs the window
// starts (support/stand_ins.h). One program serves every name: each copy
// carries, after its own image, what it stands in for, where it records
// and what it does after recording. It records its name, its process id,
// its working folder (links resolved), WINEPREFIX, its arguments as
// CommandLineToArgvW reads them and its whole command line, each field as
// WTF-8 followed by a NUL, in a file that appears whole or not at all.
// Built on Win32 alone and linked statically: a copy runs from any folder.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What ends a configured copy: the payload's length in bytes, then this.
constexpr char kMagic[8] = {'L', 'U', 'M', 'I', 'S', 'T', 'N', 'D'};

// UTF-16 to WTF-8: UTF-8, with an unpaired surrogate as its own three bytes,
// so every name comes back exactly.
std::string wtf8(const std::wstring& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t c = std::uint16_t(s[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && std::uint16_t(s[i + 1]) >= 0xDC00 &&
            std::uint16_t(s[i + 1]) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (std::uint16_t(s[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring ownPath() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(n);
    return path;
}

// The payload appended to this copy: UTF-16 fields, each ended by a NUL.
std::vector<std::wstring> payload() {
    std::vector<std::wstring> fields;
    const HANDLE self = CreateFileW(ownPath().c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (self == INVALID_HANDLE_VALUE)
        return fields;
    LARGE_INTEGER size{};
    GetFileSizeEx(self, &size);
    char tail[12];
    DWORD n = 0;
    LARGE_INTEGER at{};
    at.QuadPart = size.QuadPart - 12;
    if (size.QuadPart >= 12 && SetFilePointerEx(self, at, nullptr, FILE_BEGIN) &&
        ReadFile(self, tail, 12, &n, nullptr) && n == 12 && std::memcmp(tail + 4, kMagic, 8) == 0) {
        std::uint32_t length;
        std::memcpy(&length, tail, 4);
        std::wstring bytes(length / 2, L'\0');
        at.QuadPart = size.QuadPart - 12 - length;
        if (SetFilePointerEx(self, at, nullptr, FILE_BEGIN) &&
            ReadFile(self, bytes.data(), length, &n, nullptr) && n == length) {
            std::size_t start = 0;
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (bytes[i] == L'\0') {
                    fields.push_back(bytes.substr(start, i - start));
                    start = i + 1;
                }
            }
        }
    }
    CloseHandle(self);
    return fields;
}

// The folder with every link resolved and without the \\?\ prefix, as the
// test support's realPath() tells it.
std::wstring resolvedFolder(const std::wstring& folder) {
    const HANDLE h = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return folder;
    std::wstring out(32768, L'\0');
    const DWORD n = GetFinalPathNameByHandleW(h, out.data(), DWORD(out.size()), 0);
    CloseHandle(h);
    if (n == 0 || n >= out.size())
        return folder;
    out.resize(n);
    if (out.rfind(L"\\\\?\\UNC\\", 0) == 0)
        out = L"\\\\" + out.substr(8);
    else if (out.rfind(L"\\\\?\\", 0) == 0)
        out = out.substr(4);
    return out;
}

std::wstring workingFolder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(DWORD(folder.size()), folder.data()));
    return resolvedFolder(folder);
}

std::wstring environment(const wchar_t* name, const wchar_t* otherwise) {
    std::wstring value(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return otherwise;
    value.resize(n);
    return value;
}

bool writeWhole(const std::wstring& path, const std::string& bytes) {
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        bytes.empty() || (WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                          written == bytes.size());
    CloseHandle(h);
    return ok;
}

std::wstring replacedPid(std::wstring text, const std::wstring& pid) {
    for (std::size_t at; (at = text.find(L"$$")) != std::wstring::npos;)
        text.replace(at, 2, pid);
    return text;
}

void writeOut(DWORD which, const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(which), text.data(), DWORD(text.size()), &written, nullptr);
}

} // namespace

int main() {
    const std::vector<std::wstring> config = payload();
    if (config.size() < 2) {
        writeOut(STD_ERROR_HANDLE, "stand-in: this copy carries no name and no records folder\n");
        return 125;
    }
    const std::wstring& name = config[0];
    const std::wstring& records = config[1];
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());

    const wchar_t* commandLine = GetCommandLineW();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &argc);
    std::string record;
    const auto field = [&record](const std::wstring& s) {
        record += wtf8(s);
        record += '\0';
    };
    field(name);
    field(pid);
    field(workingFolder());
    field(environment(L"WINEPREFIX", L"(unset)"));
    field(std::to_wstring(argc > 0 ? argc - 1 : 0));
    for (int i = 1; i < argc; ++i)
        field(argv[i]);
    field(commandLine);
    LocalFree(argv);

    const std::wstring writing = records + L"\\.writing." + pid;
    if (!writeWhole(writing, record) ||
        !MoveFileExW(writing.c_str(), (records + L"\\run." + pid).c_str(), 0)) {
        writeOut(STD_ERROR_HANDLE, "stand-in: cannot write its record\n");
        return 126;
    }

    // Then what the copy was told to do, one step a field: "sleep MS",
    // "mark PATH" (an empty file made; $$ is the process id), "stdout TEXT",
    // "stderr TEXT", "exit CODE".
    for (std::size_t i = 2; i < config.size(); ++i) {
        const std::wstring& step = config[i];
        const std::size_t blank = step.find(L' ');
        const std::wstring verb = step.substr(0, blank);
        const std::wstring rest = blank == std::wstring::npos ? L"" : step.substr(blank + 1);
        if (verb == L"sleep")
            Sleep(DWORD(std::stoul(rest)));
        else if (verb == L"mark")
            writeWhole(replacedPid(rest, pid), {});
        else if (verb == L"stdout")
            writeOut(STD_OUTPUT_HANDLE, wtf8(rest) + "\n");
        else if (verb == L"stderr")
            writeOut(STD_ERROR_HANDLE, wtf8(rest) + "\n");
        else if (verb == L"exit")
            return std::stoi(rest);
    }
    return 0;
}
