// The layers of the source tree: every #include of a library folder names a
// header of its own folder or of a folder it depends on in the top-level
// CMakeLists.txt (directly or through others). So a lower layer can never
// reach a higher one by including its headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Source = ZK_SOURCE_DIR;

std::string TargetName(std::string folder)
{
    for (char& c : folder)
        if (c == '/')
            c = '_';
    return "zk_" + folder;
}

struct TLayers {
    std::vector<std::string> Folders;                       // in declaration order
    std::map<std::string, std::set<std::string>> Reaches;   // folder -> folders it may include
};

// Reads the zk_library lines: the folder and the targets it depends on;
// ${ZK_ALL_LIBRARIES} stands for every folder declared before.
TLayers ReadLayers()
{
    TLayers layers;
    std::ifstream in(Source / "CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string cmake = text.str();
    const std::regex line(R"(\n\s*zk_library\(([^)]*)\))");
    std::map<std::string, std::string> folderOf;
    for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), line); it != std::sregex_iterator(); ++it) {
        std::istringstream words((*it)[1].str());
        std::string folder, dep;
        words >> folder;
        std::set<std::string> reaches;
        while (words >> dep) {
            if (dep == "${ZK_ALL_LIBRARIES}") {
                for (const std::string& f : layers.Folders)
                    reaches.insert(f);
            } else if (folderOf.count(dep)) {
                reaches.insert(folderOf[dep]);
                const auto& further = layers.Reaches[folderOf[dep]];
                reaches.insert(further.begin(), further.end());
            }
        }
        if (!layers.Folders.empty())
            reaches.insert("platform");
        folderOf[TargetName(folder)] = folder;
        layers.Folders.push_back(folder);
        layers.Reaches[folder] = reaches;
    }
    return layers;
}

// The library folder a source-relative path lies in (the longest match).
std::string FolderOf(const std::vector<std::string>& folders, const std::string& path)
{
    std::string best;
    for (const std::string& f : folders)
        if (path.rfind(f + "/", 0) == 0 && f.size() > best.size())
            best = f;
    return best;
}

// Whether a file of a library folder may include the header: one outside
// every library folder, of the file's own folder or of one it reaches.
bool MayInclude(const TLayers& layers, const std::string& path, const std::string& header)
{
    const std::string target = FolderOf(layers.Folders, header);
    const std::string own = FolderOf(layers.Folders, path);
    return target.empty() || target == own || layers.Reaches.at(own).count(target) != 0;
}

} // namespace

TEST(LayerTest, EveryIncludeStaysInItsLayerOrBelow)
{
    const TLayers layers = ReadLayers();
    ASSERT_GE(layers.Folders.size(), 5u);
    ASSERT_EQ(layers.Folders.front(), "platform");
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> violations;
    std::size_t files = 0;
    for (const std::string& folder : layers.Folders) {
        if (!fs::is_directory(Source / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(Source / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string path = fs::relative(entry.path(), Source).generic_string();
            ++files;
            std::ifstream in(entry.path());
            std::string text;
            std::smatch m;
            while (std::getline(in, text)) {
                if (!std::regex_search(text, m, include))
                    continue;
                if (MayInclude(layers, path, m[1].str()))
                    continue;
                violations.push_back(path + " includes " + m[1].str());
            }
        }
    }
    EXPECT_GT(files, 100u);
    EXPECT_TRUE(violations.empty()) << [&] {
        std::string all;
        for (const std::string& v : violations)
            all += v + "\n";
        return all;
    }();
}

TEST(LayerTest, LowerLayersReachNoHigherOne)
{
    const TLayers layers = ReadLayers();
    const auto reaches = [&](const std::string& from, const std::string& to) {
        return layers.Reaches.at(from).count(to) != 0;
    };
    EXPECT_FALSE(reaches("platform", "engine"));
    EXPECT_FALSE(reaches("engine", "dialogs"));
    EXPECT_FALSE(reaches("dialogs", "components/digital"));
    EXPECT_FALSE(reaches("components/digital", "shell"));
    EXPECT_FALSE(reaches("panel/framework", "shell"));
    EXPECT_TRUE(reaches("dialogs", "engine"));
    EXPECT_TRUE(reaches("shell", "panel/framework"));
}

// A component that owns an element lives beside its element: the panel's
// framework holds the elements' base and the window, no component.
TEST(LayerTest, PanelComponentsLiveBesideTheirElements)
{
    std::vector<std::string> misplaced;
    for (const auto& entry : fs::directory_iterator(Source / "panel/framework"))
        if (entry.path().filename().string().rfind("BT_", 0) == 0)
            misplaced.push_back(entry.path().filename().string());
    EXPECT_TRUE(misplaced.empty()) << misplaced.front();
}

// A maker's folder (drivers/vendors/<maker>/) and the devices of no one
// maker (drivers/vendors/common/) belong to one library: between the hardware
// framework and the shell, above the meters.
TEST(LayerTest, DriverSubFoldersSitInTheirFoldersLayer)
{
    const TLayers layers = ReadLayers();
    const struct {
        const char* Path;
        const char* Header;
        bool Allowed;
    } cases[] = {
        {"drivers/vendors/labjack/IO_LabJack.cpp", "hardware/framework/IO_Interface.h", true},
        {"drivers/vendors/labjack/IO_LabJack.cpp", "drivers/vendors/labjack/DLL_LabJackUD.h", true},
        {"drivers/vendors/elv/IO_M232.cpp", "drivers/vendors/SerialModule.h", true},
        {"drivers/vendors/elv/IO_M232.cpp", "drivers/instruments/MM_Metex.h", true},
        {"drivers/vendors/labjack/IO_LabJack.cpp", "shell/MainForm.h", false},
        {"drivers/vendors/common/LPT.cpp", "hardware/links/IO_Modbus.h", true},
        {"drivers/instruments/MM_Metex.cpp", "drivers/vendors/voltcraft/IO_VoltcraftPSP.h", false},
        {"hardware/framework/IO_Port.cpp", "drivers/vendors/common/LPT.h", false},
        {"hardware/links/IO_Modbus.cpp", "drivers/vendors/common/ComInterface.h", false},
        {"shell/Registration.cpp", "drivers/vendors/quorin/IO_Garlo.h", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayInclude(layers, c.Path, c.Header), c.Allowed) << c.Path << " includes " << c.Header;
}

// The library generator registers the component classes from their table
// and never includes the main window.
TEST(LayerTest, LibraryGeneratorDoesNotIncludeTheMainWindow)
{
    for (const auto& entry : fs::directory_iterator(Source / "tools")) {
        std::ifstream in(entry.path());
        std::string text;
        while (std::getline(in, text))
            EXPECT_EQ(text.find("shell/MainForm.h"), std::string::npos) << entry.path();
    }
}

// A driver reaches a port's channels only through the port's guarded
// accessors (ChannelAt, LastChannel, PinAt ...): a record may bring any
// channel count, and an index past the list must read 0 and write nothing
// rather than crash a run. Only the port model itself indexes its list.
TEST(LayerTest, DriversIndexNoChannelListDirectly)
{
    const std::regex indexing(R"((^|[^\w.]|\.|->)Pins(\[|\.(at|back|front)\())");
    const std::regex rowTable(R"(\brow_?\.Pins\[|^\s*(\}|TOakPinRow) Pins\[)");
    std::vector<std::string> found;
    for (const char* folder : {"drivers", "hardware"})
        for (const auto& entry : fs::recursive_directory_iterator(Source / folder)) {
            const std::string path = fs::relative(entry.path(), Source).string();
            if (!entry.is_regular_file() || path == "hardware/framework/IO_Port.cpp")
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                if (std::regex_search(line, indexing) && !std::regex_search(line, rowTable))
                    found.push_back(path + ":" + std::to_string(number) + ": " + line);
        }
    EXPECT_TRUE(found.empty()) << found.size() << " direct accesses, the first: " << found.front();
}

// A settings row's editor comes from the call that adds the row (or a
// field's FieldEditor), never from a cast of the sheet's last row; the pin
// editor's configure button opens a channel's page only through the device
// base (OfferChannelPages), so a family cannot miss what the base does after.
TEST(LayerTest, RowEditorsAndChannelPagesComeFromTheirBases)
{
    const std::regex editorCast(R"(static_cast<\s*T\w*PropEditor\s*\*\s*>)");
    const std::regex configureHook(R"(OnConfigure\s*=\s*\[)");
    std::vector<std::string> found;
    for (const char* folder : {"components", "dialogs", "drivers", "hardware", "panel", "project", "shell"})
        for (const auto& entry : fs::recursive_directory_iterator(Source / folder)) {
            const std::string path = fs::relative(entry.path(), Source).string();
            // The sheet itself walks its rows of every kind.
            if (!entry.is_regular_file() || path == "dialogs/Props.cpp")
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                if (std::regex_search(line, editorCast) ||
                    (std::regex_search(line, configureHook) && path != "hardware/framework/IO_Interface.cpp"))
                    found.push_back(path + ":" + std::to_string(number) + ": " + line);
        }
    EXPECT_TRUE(found.empty()) << found.size() << " found, the first: " << found.front();
}
