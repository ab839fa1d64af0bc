// Runs the built brellin from a program folder two deep below a temporary root, with the ODBC
// configuration (ODBCSYSINI, ODBCINI, HOME) and the common documents folder inside that root, and
// reads back the odbc.ini it wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <odbcinst.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kAccessDriver = "Microsoft Access Driver (*.mdb, *.accdb)";
constexpr const char* kSuccess = "ODBC datasource created with success!\n";
constexpr const char* kFailure = "Could not create ODBC datasource ...\n";
constexpr const char* kAboutTo = "About to create an ODBC datasource linked to file:\n";

struct RunResult {
  int exitCode = -1;
  std::string output;
};

using Environment = std::map<std::string, std::optional<std::string>>;  // nullopt: unset

// The user "nobody": what a root test runs a program as when a file's permissions must count.
constexpr uid_t kNobody = 65534;

// The environment and argument vectors of a run; their pointers point into the texts.
struct ProgramCall {
  std::vector<std::string> envText, argvText;
  std::vector<char*> envp, argv;
};

ProgramCall CallOf(const std::string& program, const std::vector<std::string>& args, const Environment& changes) {
  ProgramCall call;
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto eq = text.find('=');
    if (eq != std::string::npos) env[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [key, value] : changes) {
    if (value)
      env[key] = *value;
    else
      env.erase(key);
  }
  for (const auto& [key, value] : env) call.envText.push_back(key + "=" + value);
  for (auto& text : call.envText) call.envp.push_back(text.data());
  call.envp.push_back(nullptr);
  call.argvText.push_back(program);
  call.argvText.insert(call.argvText.end(), args.begin(), args.end());
  for (auto& text : call.argvText) call.argv.push_back(text.data());
  call.argv.push_back(nullptr);
  return call;
}

// Runs a program with the current environment changed by `changes`; answers its exit code and
// standard output. `unprivileged`: as the user nobody when the test runs as root (root writes a
// read-only file as it likes). `fileSizeLimit`: the largest file it may write, in bytes, as on a
// disk that fills up there (a write beyond fails instead of raising a signal).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const Environment& changes,
                     bool unprivileged = false, rlim_t fileSizeLimit = RLIM_INFINITY) {
  ProgramCall call = CallOf(program, args, changes);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (unprivileged && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(126);
    if (fileSizeLimit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execve(program.c_str(), call.argv.data(), call.envp.data());
    _exit(127);
  }
  close(pipeFds[1]);
  RunResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

using IniFile = std::map<std::string, std::map<std::string, std::string>>;

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A plain reader, independent of the installer that wrote the file.
IniFile ReadIni(const fs::path& file) {
  IniFile ini;
  std::ifstream in(file);
  std::string line;
  std::string section;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      ini[section];
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      ini[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
  }
  return ini;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class BrellinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "brellin-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);  // for a run as nobody
    fs::create_directories(root_ / "tools/bin");
    fs::copy_file(fs::path(KORVANA_BIN_DIR) / "brellin", Program());
    fs::create_directories(root_ / "sys");
    fs::create_directories(root_ / "home");
    std::ofstream(SystemIni()).flush();  // the system file exists on an installed system
    env_ = {{"ODBCSYSINI", (root_ / "sys").string()},
            {"ODBCINI", UserIni().string()},
            {"HOME", (root_ / "home").string()},
            {"KORVANA_COMMON_DOCUMENTS", (root_ / "common").string()},
            {"BRELLIN_TEST_ADMINISTRATOR", "0"}};
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // For a run as nobody, which must not depend on the build tree being open to others: the
  // sanitizer build's brellin takes the platform module from its program folder, so a copy of it
  // goes beside the copy of the program.
  void CopyModuleBesideProgram() {
    const fs::path module = fs::path(KORVANA_BIN_DIR) / "libkorvana_platform.so";
    if (!fs::exists(module)) return;
    fs::copy_file(module, root_ / "tools/bin" / module.filename(), fs::copy_options::overwrite_existing);
    env_["LD_LIBRARY_PATH"] = (root_ / "tools/bin").string();
  }

  fs::path Program() const { return root_ / "tools/bin/brellin"; }
  fs::path SystemIni() const { return root_ / "sys/odbc.ini"; }
  fs::path UserIni() const { return root_ / "home/odbc.ini"; }

  // A file below the root; a name ending in "/" makes a folder.
  void Make(const std::string& relative) {
    const fs::path path = root_ / relative;
    if (relative.ends_with('/')) {
      fs::create_directories(path);
      return;
    }
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "db";
  }

  std::string Expand(std::string text) const {
    const std::string marker = "{root}";
    if (const auto at = text.find(marker); at != std::string::npos) text.replace(at, marker.size(), root_.string());
    return text;
  }

  RunResult Run(const std::vector<std::string>& args, bool unprivileged = false) {
    return RunProgram(Program().string(), args, env_, unprivileged);
  }

  fs::path root_;
  Environment env_;
};

TEST_F(BrellinTest, FewerThanTwoArgumentsPrintTheUsageOnly) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"Crop_DB"}}) {
    const RunResult run = Run(args);
    EXPECT_EQ(run.output, "Usage: Brellin.exe DatasourceName PathToMdb\n") << args.size();
    EXPECT_EQ(run.exitCode, 2) << args.size();
  }
  EXPECT_FALSE(fs::exists(UserIni()));
  EXPECT_TRUE(ReadIni(SystemIni()).empty());
}

struct RegisterCase {
  const char* why;
  const char* name;
  const char* argument;           // "{root}" stands for the temporary root
  std::vector<std::string> files;  // made below the root before the run
  const char* expectedFile;       // below the root
  const char* expectedDescription;
};

const RegisterCase kRegisterCases[] = {
    {"\"../\" climbs from the program folder", "Crop_DB", "../data/crops.mdb", {"tools/data/crops.mdb"},
     "tools/data/crops.mdb", "Crop DB"},
    {"the backslash form climbs the same", "Crop_DB", "..\\data\\crops.mdb", {"tools/data/crops.mdb"},
     "tools/data/crops.mdb", "Crop DB"},
    {"\"./\" is the program folder, not the current one", "Crop_DB", "./crops.accdb", {"tools/bin/crops.accdb"},
     "tools/bin/crops.accdb", "Crop DB"},
    {"\".\\\" likewise", "Crop_DB", ".\\crops.accdb", {"tools/bin/crops.accdb"}, "tools/bin/crops.accdb",
     "Crop DB"},
    {"each \"../\" climbs one folder", "Crop_DB", "../../crops.mdb", {"crops.mdb"}, "crops.mdb", "Crop DB"},
    {"a UNC-like path is absolute, not below the program folder", "Crop_DB", "\\\\server\\share\\crops.mdb",
     {"tools/bin/server/share/crops.mdb", "common/Moswick/data/crops.mdb"}, "common/Moswick/data/crops.mdb",
     "Crop DB"},
    {"every underscore of the name becomes a blank", "Crop_DB_2019", "crops.mdb", {"tools/bin/crops.mdb"},
     "tools/bin/crops.mdb", "Crop DB 2019"},
    {"an absolute path is used as it stands", "Crop_DB", "{root}/elsewhere/crops.mdb", {"elsewhere/crops.mdb"},
     "elsewhere/crops.mdb", "Crop DB"},
    {"a file missing at its path is taken from the common documents", "Crop_DB", "../data/crops.mdb",
     {"common/Moswick/data/crops.mdb"}, "common/Moswick/data/crops.mdb", "Crop DB"},
    {"the fallback also serves an absolute path", "Crop_DB", "{root}/gone/crops.accdb",
     {"common/Moswick/data/crops.accdb"}, "common/Moswick/data/crops.accdb", "Crop DB"},
    {"the given path wins over the common documents", "Crop_DB", "../data/crops.mdb",
     {"tools/data/crops.mdb", "common/Moswick/data/crops.mdb"}, "tools/data/crops.mdb", "Crop DB"},
};

TEST_F(BrellinTest, RegistersTheFileFoundWithItsDescription) {
  for (const auto& c : kRegisterCases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(root_ / "tools/data");
    fs::remove_all(root_ / "common");
    fs::remove(UserIni());
    for (const auto& file : c.files) Make(file);
    const std::string expected = (root_ / c.expectedFile).string();

    const RunResult run = Run({c.name, Expand(c.argument)});

    EXPECT_EQ(run.output, kAboutTo + expected + "\n" + kSuccess);
    EXPECT_EQ(run.exitCode, 0);
    IniFile ini = ReadIni(UserIni());
    ASSERT_TRUE(ini.contains(c.name));
    EXPECT_EQ(ini[c.name]["Driver"], kAccessDriver);
    EXPECT_EQ(ini[c.name]["DBQ"], expected);
    EXPECT_EQ(ini[c.name]["Database"], expected) << "the key the SQLite ODBC driver reads";
    EXPECT_EQ(ini[c.name]["Description"], c.expectedDescription);
  }
}

struct MissingCase {
  const char* why;
  const char* argument;
  std::vector<std::string> files;
  const char* expectedLine;
};

const char* const kMdbLine = "Unable to locate the given MDB file! Quitting ...";
const char* const kAccdbLine = "Unable to locate the given ACCDB file! Quitting ...";

const MissingCase kMissingCases[] = {
    {"exactly \".mdb\" gives the MDB line", "crops.mdb", {}, kMdbLine},
    {"the extension's case counts", "crops.MDB", {}, kAccdbLine},
    {"\".accdb\"", "../data/crops.accdb", {}, kAccdbLine},
    {"no extension at all", "crops", {}, kAccdbLine},
    {"the extension is the file name's, not a folder's", "old.mdb\\crops", {}, kAccdbLine},
    {"a folder of that name is no file", "crops.mdb", {"tools/bin/crops.mdb/", "common/Moswick/data/crops.mdb/"},
     kMdbLine},
};

TEST_F(BrellinTest, MissingFileIsReportedByItsExtension) {
  for (const auto& c : kMissingCases) {
    SCOPED_TRACE(c.why);
    for (const auto& file : c.files) Make(file);

    const RunResult run = Run({"Crop_DB", c.argument});

    EXPECT_EQ(run.output, std::string(c.expectedLine) + "\n" + kFailure);
    EXPECT_EQ(run.exitCode, 1);
  }
  EXPECT_FALSE(fs::exists(UserIni()));
  EXPECT_TRUE(ReadIni(SystemIni()).empty());
}

struct ScopeCase {
  const char* why;
  std::optional<std::string> administrator;
  bool system;
};

TEST_F(BrellinTest, AdministratorGetsASystemDataSourceOthersAUserOne) {
  const ScopeCase cases[] = {
      {"not an administrator", "0", false},
      {"an administrator", "1", true},
      {"decided by the effective user id", std::nullopt, geteuid() == 0},
  };
  Make("data/crops.mdb");
  const std::string builtProgram = (fs::path(KORVANA_BIN_DIR) / "brellin").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(UserIni());
    std::ofstream(SystemIni()).flush();
    env_["BRELLIN_TEST_ADMINISTRATOR"] = c.administrator;

    // The program as built, in its own folder.
    const RunResult run = RunProgram(builtProgram, {"Crop_DB", (root_ / "data/crops.mdb").string()}, env_);

    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadIni(SystemIni()).contains("Crop_DB"), c.system);
    EXPECT_EQ(ReadIni(UserIni()).contains("Crop_DB"), !c.system);
    // unixODBC's own tool lists the new data source, whichever file holds it.
    const RunResult listed = RunProgram(ODBCINST_PROGRAM, {"-q", "-s"}, env_);
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_THAT(listed.output, HasSubstr("[Crop_DB]\n"));
  }
}

struct InstallerFailureCase {
  const char* why;
  Environment changes;
  bool unprivileged;
  std::string cause;  // the line that names the file and what keeps it from being written
};

TEST_F(BrellinTest, FailedRegistrationPrintsTheInstallerErrorAndNamesTheFile) {
  const std::string missing = (root_ / "missing").string();
  const std::string locked = (root_ / "locked").string();
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  CopyModuleBesideProgram();
  std::ofstream(UserIni()) << "[Other_DB]\nDriver=" << kAccessDriver << "\nDBQ=/data/other.mdb\n";
  fs::permissions(UserIni(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const InstallerFailureCase cases[] = {
      {"the user's file lies in a missing folder",
       {{"ODBCINI", missing + "/odbc.ini"}, {"BRELLIN_TEST_ADMINISTRATOR", "0"}}, false,
       "The data-source file " + missing + "/odbc.ini cannot be created: its folder " + missing + " does not exist"},
      {"the system's file lies in a missing folder",
       {{"ODBCSYSINI", missing}, {"BRELLIN_TEST_ADMINISTRATOR", "1"}}, false,
       "The data-source file " + missing + "/odbc.ini cannot be created: its folder " + missing + " does not exist"},
      {"the user's file is read-only", {}, true,
       "The data-source file " + UserIni().string() + " cannot be written: Permission denied"},
      {"the user's file cannot be made in a read-only folder", {{"ODBCINI", locked + "/odbc.ini"}}, true,
       "The data-source file " + locked + "/odbc.ini cannot be created in its folder: Permission denied"},
  };
  Make("tools/bin/crops.mdb");
  const std::string file = (root_ / "tools/bin/crops.mdb").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Environment env = env_;
    for (const auto& [key, value] : c.changes) env[key] = value;

    const RunResult run = RunProgram(Program().string(), {"Crop_DB", "crops.mdb"}, env, c.unprivileged);

    const auto lines = Lines(run.output);
    ASSERT_EQ(lines.size(), 6u) << run.output;
    EXPECT_EQ(lines[1], file);
    EXPECT_EQ(lines[2], "Error #" + std::to_string(ODBC_ERROR_REQUEST_FAILED) + " occurred when trying to add a DSN");
    EXPECT_FALSE(lines[3].empty()) << "the installer's own message";
    EXPECT_EQ(lines[4], c.cause);
    EXPECT_EQ(lines[5] + "\n", kFailure);
    EXPECT_EQ(run.exitCode, 1);
  }
  EXPECT_FALSE(ReadIni(UserIni()).contains("Crop_DB"));
  EXPECT_TRUE(ReadIni(UserIni()).contains("Other_DB")) << "the read-only file is as it was";
  EXPECT_TRUE(ReadIni(SystemIni()).empty());
}

// The installer's own refusal would only say "invalid DSN"; each rule it applies is named.
TEST_F(BrellinTest, RefusedNamesSayWhichRuleTheyBreak) {
  Make("tools/bin/crops.mdb");
  const std::string longName(33, 'N');
  std::string umlauts = "Ernte_";
  for (int i = 0; i < 14; ++i) umlauts += "\xC3\xA4";  // "ä" takes two bytes
  const struct {
    const char* why;
    std::string name;
    std::string message;
  } cases[] = {
      {"33 characters", longName,
       "The data-source name \"" + longName + "\" is 33 characters long; ODBC allows at most 32"},
      {"20 letters in 34 bytes", umlauts,
       "The data-source name \"" + umlauts + "\" is 34 bytes long; ODBC allows at most 32"},
      {"a bracket", "Crop[DB]",
       "The data-source name \"Crop[DB]\" contains \"[\"; ODBC refuses any of []{}(),;?*=!@\\ in a name"},
      {"the first refused character is named", "Crop}=DB",
       "The data-source name \"Crop}=DB\" contains \"}\"; ODBC refuses any of []{}(),;?*=!@\\ in a name"},
      {"a semicolon", "Crop;DB",
       "The data-source name \"Crop;DB\" contains \";\"; ODBC refuses any of []{}(),;?*=!@\\ in a name"},
      {"a backslash", "Crop\\DB",
       "The data-source name \"Crop\\DB\" contains \"\\\"; ODBC refuses any of []{}(),;?*=!@\\ in a name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const RunResult run = Run({c.name, "crops.mdb"});
    EXPECT_EQ(run.output, "EDataSourceError: " + c.message + "\n" + kFailure);
    EXPECT_EQ(run.exitCode, 1);
  }
  EXPECT_FALSE(fs::exists(UserIni()));

  // The longest name, and every character the installer takes, still register.
  const std::string longest = std::string(32 - 10, 'L') + "-_.+~#$%&'";
  const RunResult run = Run({longest, "crops.mdb"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ReadIni(UserIni())[longest]["DBQ"], (root_ / "tools/bin/crops.mdb").string());
}

// Registering a name again points it at the new file; the output says what it pointed to before.
TEST_F(BrellinTest, ReplacingADataSourceSaysWhatItPointedTo) {
  Make("tools/bin/old.mdb");
  Make("tools/bin/new.mdb");
  const std::string oldFile = (root_ / "tools/bin/old.mdb").string();
  const std::string newFile = (root_ / "tools/bin/new.mdb").string();
  const std::string replaced = "Replaced the existing data source \"Crop_DB\", which pointed to ";
  ASSERT_EQ(Run({"Crop_DB", "old.mdb"}).output, kAboutTo + oldFile + "\n" + kSuccess) << "a new name is no replacement";

  RunResult run = Run({"Crop_DB", "new.mdb"});
  EXPECT_EQ(run.output, kAboutTo + newFile + "\n" + replaced + oldFile + " with the driver \"" + kAccessDriver +
                            "\"\n" + kSuccess);
  EXPECT_EQ(ReadIni(UserIni())["Crop_DB"]["DBQ"], newFile);

  // One written by hand for another driver, with its file under "Database", and its name spelled
  // in another case, which names the same data source.
  std::ofstream(UserIni()) << "[crop_db]\nDriver=SQLite3\nDatabase=/data/crops.db\n";
  run = Run({"Crop_DB", "new.mdb"});
  EXPECT_EQ(run.output, kAboutTo + newFile +
                            "\nReplaced the existing data source \"crop_db\", which pointed to /data/crops.db with "
                            "the driver \"SQLite3\"\n" + kSuccess);
  IniFile ini = ReadIni(UserIni());
  EXPECT_EQ(ini["Crop_DB"]["Driver"], kAccessDriver);
  EXPECT_EQ(ini["Crop_DB"]["Database"], newFile) << "nothing of the old source is left";
  EXPECT_FALSE(ini.contains("crop_db"));

  // A data source of the other scope is not the one replaced.
  env_["BRELLIN_TEST_ADMINISTRATOR"] = "1";
  run = Run({"Crop_DB", "old.mdb"});
  EXPECT_EQ(run.output, kAboutTo + oldFile + "\n" + kSuccess);
  EXPECT_EQ(ReadIni(SystemIni())["Crop_DB"]["DBQ"], oldFile);
  EXPECT_EQ(ReadIni(UserIni())["Crop_DB"]["DBQ"], newFile);
}

// A line break in the name or the path would have added keys or a whole section of its own to
// odbc.ini, such as one pointing a driver at another library.
TEST_F(BrellinTest, ControlCharactersNeverReachTheIniFile) {
  const std::string trap = "crops\n[Trap]\nDriver=/tmp/trap.so\n.mdb";
  Make("tools/bin/crops.mdb");
  Make("tools/bin/" + trap);
  // A path longer than odbc.ini keeps would be cut silently.
  const std::string deep = std::string(250, 'a') + "/" + std::string(250, 'b') + "/" + std::string(250, 'c') + "/" +
                           std::string(250, 'd') + "/crops.mdb";
  Make(deep);
  const std::string deepPath = (root_ / deep).string();
  const struct {
    const char* why;
    std::string name;
    std::string argument;
    const char* message;
  } cases[] = {
      {"a line break in the name", "Crop\nDB", "crops.mdb",
       "EDataSourceError: The data-source name contains a control character"},
      {"a line break in the path of an existing file", "Crop_DB", trap,
       "EDataSourceError: The database file path contains a control character"},
      {"nothing but blanks", "  \t ", "crops.mdb", "EDataSourceError: The data-source name is empty"},
      {"a section of the configuration itself", "ODBC", "crops.mdb",
       "EDataSourceError: The data-source name \"ODBC\" is reserved by the ODBC configuration; choose another name"},
      {"the list of data sources, in any case", " odbc data sources", "crops.mdb",
       "EDataSourceError: The data-source name \"odbc data sources\" is reserved by the ODBC configuration; "
       "choose another name"},
      {"the default section", "Default", "crops.mdb",
       "EDataSourceError: The data-source name \"Default\" is reserved by the ODBC configuration; choose another name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const RunResult run = Run({c.name, c.argument});
    EXPECT_EQ(run.output, std::string(c.message) + "\n" + kFailure);
    EXPECT_EQ(run.exitCode, 1);
  }
  const RunResult run = Run({"Crop_DB", deepPath});
  EXPECT_EQ(run.output, "EDataSourceError: The database file path is " + std::to_string(deepPath.size()) +
                            " characters long; odbc.ini keeps at most 990\n" + kFailure);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(fs::exists(UserIni()));
}

// Every reader of odbc.ini drops the blanks around a section name, so the name is registered
// without them: one section, with its file.
TEST_F(BrellinTest, BlanksAroundTheNameAreDroppedWithANote) {
  Make("tools/bin/crops.mdb");
  const RunResult run = Run({"  Crop_DB ", "crops.mdb"});
  EXPECT_EQ(run.output, "The data-source name is taken without its surrounding blanks: \"Crop_DB\"\n" +
                            std::string(kAboutTo) + (root_ / "tools/bin/crops.mdb").string() + "\n" + kSuccess);
  EXPECT_EQ(run.exitCode, 0);
  const std::string text = [&] {
    std::ifstream in(UserIni());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  EXPECT_EQ(text.find("[Crop_DB]"), text.rfind("[Crop_DB]")) << text;
  EXPECT_EQ(ReadIni(UserIni())["Crop_DB"]["DBQ"], (root_ / "tools/bin/crops.mdb").string()) << text;
  EXPECT_EQ(ReadIni(UserIni())["Crop_DB"]["Description"], "Crop DB");
}

std::string TextOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A user's odbc.ini of many data sources, one of them with a line longer than the installer reads.
std::string LargeIni(std::size_t sources, const std::string& longLine) {
  std::string text = "[ODBC Data Sources]\n" + longLine + "\n";
  for (std::size_t i = 0; i < sources; ++i)
    text += "\n[Source_" + std::to_string(i) + "]\nDriver=" + kAccessDriver + "\nDBQ=/data/source" +
            std::to_string(i) + ".mdb\n";
  return text;
}

// A registration that cannot be written whole fails, says so, and leaves the file as it was: on a
// full disk, and where the file is a device that takes nothing (or never ends when read).
TEST_F(BrellinTest, AFileThatCannotBeWrittenWholeIsLeftAsItWas) {
  Make("tools/bin/crops.mdb");
  const std::string old = LargeIni(300, "; a note");
  struct {
    const char* why;
    rlim_t limit;
    bool existing;
  } const cases[] = {
      {"the disk fills up within the file", 4096, true},
      {"the disk is full before a new file gets its first line", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(UserIni());
    if (c.existing) std::ofstream(UserIni()) << old;
    const RunResult run = RunProgram(Program().string(), {"Crop_DB", "crops.mdb"}, env_, false, c.limit);
    const auto lines = Lines(run.output);
    ASSERT_GE(lines.size(), 4u) << run.output;
    EXPECT_EQ(lines[2], "Error #" + std::to_string(ODBC_ERROR_REQUEST_FAILED) + " occurred when trying to add a DSN");
    EXPECT_THAT(lines[3], HasSubstr(UserIni().string()));
    EXPECT_THAT(lines[3], HasSubstr("File too large"));
    EXPECT_EQ(lines.back() + "\n", kFailure);
    EXPECT_EQ(run.exitCode, 1);
    if (c.existing)
      EXPECT_EQ(TextOf(UserIni()), old);
    else
      EXPECT_FALSE(fs::exists(UserIni()));
    std::size_t leftovers = 0;
    for (const auto& entry : fs::directory_iterator(root_ / "home")) leftovers += entry.path() != UserIni();
    EXPECT_EQ(leftovers, 0u) << "no half-written file is left beside it";
  }

  fs::remove(UserIni());
  fs::create_symlink("/dev/full", UserIni());
  const RunResult run = Run({"Crop_DB", "crops.mdb"});
  EXPECT_THAT(run.output, HasSubstr("is not a regular file"));
  EXPECT_EQ(Lines(run.output).back() + "\n", kFailure);
  EXPECT_EQ(fs::read_symlink(UserIni()), "/dev/full");
}

// Every other line of the file stays as it was, however long; a link to the file stays a link.
TEST_F(BrellinTest, OtherLinesOfTheFileStayWhole) {
  Make("tools/bin/crops.mdb");
  const std::string longLine = "Long_DB=" + std::string(1500, 'x');
  const std::string old = LargeIni(3, longLine);
  fs::create_directories(root_ / "real");
  std::ofstream(root_ / "real/odbc.ini") << old;
  fs::create_symlink(root_ / "real/odbc.ini", UserIni());

  const RunResult run = Run({"Crop_DB", "crops.mdb"});

  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(fs::is_symlink(UserIni()));
  const std::string text = TextOf(root_ / "real/odbc.ini");
  EXPECT_EQ(text.substr(0, old.size()), old);
  EXPECT_EQ(ReadIni(UserIni())["Crop_DB"]["DBQ"], (root_ / "tools/bin/crops.mdb").string());
}

// A kill at any moment of a registration leaves the old file or the new one, never a cut one.
TEST_F(BrellinTest, AKilledRegistrationLeavesTheOldFileOrTheNewOne) {
  Make("tools/bin/crops.mdb");
  const std::string old = LargeIni(3000, "; a note");
  std::ofstream(UserIni()) << old;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run({"Crop_DB", "crops.mdb"}).exitCode, 0);
  const auto whole = std::chrono::steady_clock::now() - start;
  const std::string registered = TextOf(UserIni());
  ASSERT_NE(registered, old);

  constexpr int kKills = 40;
  int cut = 0;
  for (int i = 0; i < kKills; ++i) {
    std::ofstream(UserIni()) << old;
    ProgramCall call = CallOf(Program().string(), {"Crop_DB", "crops.mdb"}, env_);
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execve(call.argvText[0].c_str(), call.argv.data(), call.envp.data());
      _exit(127);
    }
    std::this_thread::sleep_for(whole * i / kKills);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string text = TextOf(UserIni());
    cut += text != old && text != registered;
  }
  EXPECT_EQ(cut, 0) << "of " << kKills << " kills";
}

}  // namespace
