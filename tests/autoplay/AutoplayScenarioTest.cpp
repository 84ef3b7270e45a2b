// The bot plays the real game binary from a fresh profile against the account server that the
// game starts for itself; the save tool then reads the profile it left. A second run on the same
// profile goes on from the level the first one reached.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct Result {
    int status { -1 };
    std::string output;
};

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Runs a program with its arguments in a folder; stdout and stderr together.
Result RunProgram(const std::vector<std::string>& args, const std::string& cwd)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], STDOUT_FILENO);
        dup2(pipeFd[1], STDERR_FILENO);
        close(pipeFd[0]);
        close(pipeFd[1]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFd[1]);
    Result r;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0)
        r.output.append(buffer, static_cast<size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The stage lines of a run, by level: whether it was cleared and the gold it noted.
struct StageLine {
    bool cleared { false };
    double gold { 0 };
};

std::map<int, StageLine> StageLines(const std::string& output)
{
    std::map<int, StageLine> lines;
    static const std::regex line(
        R"(stage +(\d+): (cleared|lost) +in +[0-9.]+ s, kills +\d+, deaths \d+, respawns \d+, items C\d+ R\d+ E\d+ L\d+, gold (\d+), rune upgrades \d+, spare parts \d+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator();
         ++it)
        lines[std::stoi((*it)[1])] = { (*it)[2] == "cleared", std::stod((*it)[3]) };
    return lines;
}

// A balance from the bot's closing "balances:" line.
double Balance(const std::string& output, const std::string& name)
{
    std::smatch m;
    std::regex pattern("balances:.*" + name + " ([0-9.]+)");
    return std::regex_search(output, m, pattern) ? std::stod(m[1]) : -1;
}

class AutoplayScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin = Env("RUNEDEEP_BIN_DIR");
        source = Env("RUNEDEEP_SOURCE_DIR");
        ASSERT_FALSE(bin.empty()) << "RUNEDEEP_BIN_DIR is not set (CTest sets it)";
        ASSERT_TRUE(fs::exists(fs::path(bin) / "runedeep")) << bin;
        char pattern[] = "/tmp/runedeep-autoplay-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        profile = pattern;
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(profile, ec);
    }

    Result Autoplay(int stages, int seed)
    {
        // The embedded server finds its goods list under the source tree's data folder.
        return RunProgram(
            { (fs::path(bin) / "runedeep").string(), "--headless", "--autoplay", "--stages",
                std::to_string(stages), "--seed", std::to_string(seed), "--profile-dir", profile },
            source);
    }

    std::map<std::string, std::string> Decode()
    {
        Result r = RunProgram(
            { (fs::path(bin) / "runedeep-save").string(), "decode", "--profile-dir", profile }, source);
        EXPECT_EQ(r.status, 0) << r.output;
        std::map<std::string, std::string> values;
        auto json = nlohmann::json::parse(r.output, nullptr, false);
        EXPECT_FALSE(json.is_discarded()) << r.output;
        if (json.is_discarded())
            return values;
        for (const auto& item : json["items"])
            values[item["Key"].get<std::string>()] = item["Value"].get<std::string>();
        return values;
    }

    std::string bin, source, profile;
};
}

TEST_F(AutoplayScenario, ThreeStagesFromAFreshProfileThenOneMoreOnTheSameProfile)
{
    Result first = Autoplay(3, 7);
    ASSERT_EQ(first.status, 0) << first.output;
    auto lines = StageLines(first.output);
    ASSERT_EQ(lines.size(), 3u) << first.output;
    double noted = 0;
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(lines.count(level)) << "no line for stage " << level << "\n" << first.output;
        EXPECT_TRUE(lines[level].cleared) << level;
        noted += lines[level].gold;
    }
    EXPECT_NE(first.output.find("goal reached"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Profile folder: " + profile), std::string::npos);

    auto profileValues = Decode();
    EXPECT_EQ(profileValues["lvlMax"], "4");
    EXPECT_EQ(profileValues["isOverTut"], "1");
    // What the stages credited (and the bot spent on upgrades since) is what the profile holds.
    ASSERT_TRUE(profileValues.count("gold"));
    EXPECT_GT(noted, 0);
    EXPECT_NEAR(std::stod(profileValues["gold"]), Balance(first.output, "gold"), 0.01);
    EXPECT_EQ(std::stod(profileValues["runeUpgrade"]), Balance(first.output, "rune upgrades"));
    EXPECT_EQ(std::stod(profileValues["spareParts"]), Balance(first.output, "spare parts"));
    // The bag holds the potions and the loot; every slot has its equipment.
    auto bag = nlohmann::json::parse(profileValues["Inventory"], nullptr, false);
    ASSERT_FALSE(bag.is_discarded());
    EXPECT_GE(bag["items"].size(), 2u) << profileValues["Inventory"];
    for (const char* slot : { "helmetName", "armorName", "weaponName" })
        EXPECT_FALSE(profileValues[slot].empty()) << slot;

    Result second = Autoplay(1, 8);
    ASSERT_EQ(second.status, 0) << second.output;
    auto more = StageLines(second.output);
    ASSERT_EQ(more.size(), 1u) << second.output;
    EXPECT_TRUE(more.count(4)) << "the second run starts at the level the first reached\n" << second.output;
    EXPECT_EQ(second.output.find("Account"), std::string::npos);
    auto after = Decode();
    EXPECT_EQ(after["lvlMax"], "5");
    EXPECT_NEAR(std::stod(after["gold"]), Balance(second.output, "gold"), 0.01);
}

TEST_F(AutoplayScenario, BadOptionsAreRefused)
{
    Result r = RunProgram({ (fs::path(bin) / "runedeep").string(), "--headless", "--autoplay", "--stages",
                              "-2", "--profile-dir", profile },
        source);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("--stages"), std::string::npos) << r.output;
}
