// What the built tolvane.exe carries for Windows to read without running it:
// its main icon at every size its scales need, its version information
// from the project's version, and the manifest that decides how the system
// runs it.
//
// TOLVANE_PROGRAM is the program's path relative to this test's folder (the
// build lies anywhere, and Wine names it by a drive letter of its own);
// TOLVANE_README the download's README.txt, relative in the same way;
// TOLVANE_VERSION the project's version ("0.2").

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

// The folder of this test program, with a trailing separator.
std::wstring ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
    path.resize(length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The four numbers of a version such as "0.2" (0, 2, 0, 0), two to a word
// as the fixed file version holds them.
std::pair<DWORD, DWORD> fixedVersionOf(std::wstring_view version) {
    DWORD numbers[4] = {};
    std::size_t part = 0;
    for (const wchar_t c : version) {
        if (c == L'.')
            ++part;
        else if (part < 4)
            numbers[part] = numbers[part] * 10 + static_cast<DWORD>(c - L'0');
    }
    return {numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]};
}

std::wstring besideTest(std::wstring relative) {
    std::wstring path = ownFolder() + relative;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring programPath() {
    return besideTest(TOLVANE_PROGRAM);
}

// The whole of a file's bytes; empty when it cannot be read.
std::string contentsOf(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// The program's resources, loaded as data: nothing of it runs.
class Program {
public:
    Program()
        : module_(LoadLibraryExW(programPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Program() {
        if (module_)
            FreeLibrary(module_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    HMODULE module() const { return module_; }

    // The bytes of resource `id` of `type`; empty when there is none.
    std::string_view resource(const wchar_t* type, const wchar_t* id) const {
        HRSRC found = FindResourceW(module_, id, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(module_, found);
        return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module_, found)};
    }

private:
    HMODULE module_;
};

// An icon group's directory and entries, as the resource compiler lays them out.
#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
struct GroupIconDirectory {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

BOOL CALLBACK rememberName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    reinterpret_cast<std::vector<std::uintptr_t>*>(names)->push_back(
        IS_INTRESOURCE(name) ? reinterpret_cast<std::uintptr_t>(name) : 0);
    return TRUE;
}

// The sizes of the main icon: the two designed 256-colour images with their
// masks, and the larger ones that scales of 125 % and more and Explorer's
// larger views take, drawn from the same design: 48 pixels in 32-bit colour
// with alpha, and 256 pixels as PNG (its size written 0 in the group).
struct IconRow {
    int side;
    int bitCount;
    bool png;
};
const IconRow iconRows[] = {{16, 8, false}, {32, 8, false}, {48, 32, false}, {256, 32, true}};

TEST(Resources, MainIconIsTheFirstGroupWithEverySizeItsScalesNeed) {
    Program program;
    ASSERT_NE(program.module(), nullptr) << "cannot load the program, error " << GetLastError();

    // Explorer shows the first icon group; the window loads ID 1.
    std::vector<std::uintptr_t> groups;
    EnumResourceNamesW(program.module(), RT_GROUP_ICON, rememberName,
                       reinterpret_cast<LONG_PTR>(&groups));
    ASSERT_EQ(groups, std::vector<std::uintptr_t>{1});

    const std::string_view group = program.resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), sizeof(GroupIconDirectory));
    GroupIconDirectory directory;
    memcpy(&directory, group.data(), sizeof directory);
    ASSERT_EQ(directory.count, std::size(iconRows));
    ASSERT_EQ(group.size(), sizeof directory + directory.count * sizeof(GroupIconEntry));

    for (WORD i = 0; i < directory.count; ++i) {
        const IconRow& row = iconRows[i];
        SCOPED_TRACE(testing::Message() << row.side << "x" << row.side);
        GroupIconEntry entry;
        memcpy(&entry, group.data() + sizeof directory + i * sizeof entry, sizeof entry);
        EXPECT_EQ(entry.width == 0 ? 256 : entry.width, row.side);
        EXPECT_EQ(entry.height, entry.width);
        EXPECT_EQ(entry.bitCount, row.bitCount);
        const std::string_view image = program.resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
        if (row.png) {
            ASSERT_GE(image.size(), 24u);
            EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
            // The PNG's own header: width and height, big-endian.
            const auto bigEndian = [&](std::size_t at) {
                return static_cast<int>(static_cast<unsigned char>(image[at]) << 24 |
                                        static_cast<unsigned char>(image[at + 1]) << 16 |
                                        static_cast<unsigned char>(image[at + 2]) << 8 |
                                        static_cast<unsigned char>(image[at + 3]));
            };
            EXPECT_EQ(bigEndian(16), row.side);
            EXPECT_EQ(bigEndian(20), row.side);
            continue;
        }
        // A bitmap twice as high as wide, because the transparency mask
        // follows the colours; a palette of 256 colours at 8 bits a pixel.
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER header;
        memcpy(&header, image.data(), sizeof header);
        EXPECT_EQ(header.biBitCount, row.bitCount);
        EXPECT_EQ(header.biWidth, row.side);
        EXPECT_EQ(header.biHeight, 2 * row.side);
        const std::size_t side = static_cast<std::size_t>(row.side);
        const std::size_t palette = row.bitCount == 8 ? 256 * sizeof(RGBQUAD) : 0;
        const std::size_t colours = side * side * static_cast<std::size_t>(row.bitCount) / 8;
        const std::size_t maskRow = (side + 31) / 32 * 4;
        EXPECT_EQ(image.size(), sizeof header + palette + colours + maskRow * side);
    }
}

// The system hands the window an image drawn for the size it asks for, at
// every size a scale from 100 % to 200 % asks for, rather than a smaller one
// stretched.
TEST(Resources, IconHasAnImageForEverySizeTheScalesAskFor) {
    Program program;
    ASSERT_NE(program.module(), nullptr);
    const std::string_view group = program.resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    for (const int side : {16, 32, 48, 256}) {
        const int id = LookupIconIdFromDirectoryEx(
            reinterpret_cast<PBYTE>(const_cast<char*>(group.data())), TRUE, side, side,
            LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0) << side;
        const std::string_view image = program.resource(RT_ICON, MAKEINTRESOURCEW(id));
        const HICON icon = CreateIconFromResourceEx(
            reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
            static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << side;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, side);
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        DestroyIcon(icon);
    }
}

TEST(Resources, VersionInformationComesFromTheProjectsVersion) {
    const std::wstring path = programPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information, error " << GetLastError();
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const auto [high, low] = fixedVersionOf(TOLVANE_VERSION);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});

    struct Row {
        const wchar_t* key;
        std::wstring value;
    };
    const Row rows[] = {
        {L"ProductName", L"Tolvane"},
        {L"CompanyName", L"Tolvane project"},
        {L"FileVersion", TOLVANE_VERSION},
        {L"ProductVersion", TOLVANE_VERSION},
        {L"OriginalFilename", L"tolvane.exe"},
        {L"LegalCopyright", L"Copyright 2026 the Tolvane developers, MIT licence"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << std::wstring(row.key));
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + row.key;
        wchar_t* value = nullptr;
        ASSERT_TRUE(
            VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(std::wstring(value), row.value);
    }
    wchar_t* description = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    EXPECT_NE(std::wstring(description).find(L"Windows Commander"), std::wstring::npos);
}

TEST(Resources, ManifestAsksForTheUsersRightsVisualStylesAndPerMonitorScale) {
    Program program;
    ASSERT_NE(program.module(), nullptr) << "cannot load the program, error " << GetLastError();
    const std::string_view manifest = program.resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    for (const std::string_view wanted :
         {R"(requestedExecutionLevel level="asInvoker")",
          R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")", ">true/pm<",
          ">PerMonitorV2,PerMonitor<", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(wanted), std::string_view::npos) << wanted;
    // INI values go through the ANSI code page on purpose: no UTF-8 process code page.
    EXPECT_EQ(manifest.find("activeCodePage"), std::string_view::npos);
    // The program imports what Windows Vista lacks, so it claims no Vista.
    EXPECT_NE(manifest.find("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"), std::string_view::npos);
    EXPECT_EQ(manifest.find("{e2011457-1546-43c5-a5fe-008deee3d3f0}"), std::string_view::npos);
}

// The README travels in the zip beside the programs and is read in Notepad,
// which before Windows 10 (1809) shows a text with bare LF line ends as one
// line: every line ends with CR LF, the licence's included.
TEST(Resources, ReadmeEndsEveryLineWithCrLf) {
    const std::string readme = contentsOf(besideTest(TOLVANE_README));
    ASSERT_FALSE(readme.empty()) << "README.txt cannot be read";
    EXPECT_NE(readme.find("Permission is hereby granted"), std::string::npos)
        << "the licence's text is missing";
    std::size_t line = 1;
    for (std::size_t at = 0; at < readme.size(); ++at) {
        if (readme[at] == '\n') {
            ASSERT_TRUE(at > 0 && readme[at - 1] == '\r') << "line " << line << " ends with a bare LF";
            ++line;
        } else if (readme[at] == '\r') {
            ASSERT_TRUE(at + 1 < readme.size() && readme[at + 1] == '\n')
                << "line " << line << " ends with a bare CR";
        }
    }
    EXPECT_TRUE(readme.ends_with("\r\n"));
}

} // namespace
