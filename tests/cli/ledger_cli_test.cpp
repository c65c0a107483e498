// produce on a shared PostgreSQL ledger, and kpx41 ledger, against a real server of the test's
// own and simulated boards on pseudo-terminals.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <latch>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "image/default_image.h"
#include "image/table_file.h"
#include "platform/pg/pg_conninfo.h"
#include "platform/pg/pg_ledger.h"
#include "production/production.h"
#include "settings/capcode.h"
#include "sim/board_simulator.h"
#include "testsupport/child_process.h"
#include "testsupport/cli_run.h"
#include "testsupport/fakes.h"
#include "testsupport/pg_cluster.h"

namespace kpx::cli {
namespace {

using kpx::testing::ChildProcess;
using kpx::testing::Kpx41Exe;
using kpx::testing::PgCluster;
using kpx::testing::TempDir;
using testing::Board;
using testing::Kpx41;
using testing::Result;
using namespace std::chrono_literals;

// A row of `kpx41 ledger export`, with the two columns the CSV log does not have.
struct Exported {
    LogRow row;
    std::string station;
    std::string series;
};

std::vector<Exported> ParseExport(const std::string& text) {
    std::istringstream lines(text);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header, "time,port,capcode1,capcode2,sha256,result,message,station,series");
    std::vector<Exported> rows;
    for (std::string line; std::getline(lines, line);) {
        // These tests' stations, series and messages hold no commas.
        const auto last = line.rfind(',');
        const auto before = line.rfind(',', last - 1);
        std::istringstream logLine(line.substr(0, before));
        const std::vector<LogRow> parsed = ParseLog(logLine);
        EXPECT_EQ(parsed.size(), 1u) << line;
        if (parsed.size() != 1) continue;
        rows.push_back(
            {parsed[0], line.substr(before + 1, last - before - 1), line.substr(last + 1)});
    }
    return rows;
}

std::vector<std::int32_t> OkCapcodes1(const std::vector<Exported>& rows) {
    std::vector<std::int32_t> ok;
    for (const Exported& e : rows) {
        if (e.row.result == "ok") ok.push_back(e.row.capcodes[0]);
    }
    std::sort(ok.begin(), ok.end());
    return ok;
}

std::vector<std::int32_t> Unbroken(std::int32_t from, int n) {
    std::vector<std::int32_t> run(n);
    for (int i = 0; i < n; ++i) run[i] = from + i;
    return run;
}

CapcodePair MemoryCapcodes(const sim::BoardSimulator& board) {
    const auto m = board.Memory();
    PagerImage image;
    std::copy_n(m.begin(), kImageSize, image.bytes().begin());
    return {CapcodeValue(image, 0), CapcodeValue(image, 1)};
}

class LedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(cluster.ok()) << cluster.error();
        ASSERT_TRUE(cluster.CreateDatabase("line"));
    }

    // A table file of the default image with capcodes 1 and 2 as given.
    std::string Series(std::int32_t c1, std::int32_t c2, const std::string& name = "series.tbl") {
        PagerImage image = BuildDefaultImage();
        StoreCapcode(image, 0, c1);
        StoreCapcode(image, 1, c2);
        EXPECT_EQ(SaveTableFile(dir.File(name), image), "");
        return dir.File(name);
    }
    std::vector<std::string> Produce(const std::string& file, std::vector<std::string> ports,
                                     const std::string& station, int count,
                                     std::vector<std::string> extra = {}) const {
        extra.insert(extra.begin(),
                     {"--ledger", url, "--station", station, "--no-wait", "--no-backup"});
        return testing::ProduceArgs(file, ports, "1", count, extra);
    }
    std::string Status() const {
        const Result r = Kpx41({"ledger", "status", "--ledger", url});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
    std::vector<Exported> Export() const {
        const Result r = Kpx41({"ledger", "export", "--ledger", url});
        EXPECT_EQ(r.code, 0) << r.err;
        return ParseExport(r.out);
    }
    // Waits until `ready` holds of the ledger's status text.
    template <typename Ready>
    bool WaitForStatus(Ready ready, std::chrono::seconds limit = 90s) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (ready(Kpx41({"ledger", "status", "--ledger", url}).out)) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    PgCluster cluster;
    TempDir dir;
    const std::string url = cluster.Url("line");
};

// Two stations of two boards each, started at once on a new database: they create the
// tables between them and share one series; the ledger's ok rows hold each capcode once, in
// one unbroken run.
TEST_F(LedgerTest, TwoStationsOfTwoBoardsShareOneSeries) {
    const std::string file = Series(5000, 42);
    Board boards[4];
    const std::string copy = dir.File("a.csv");
    ChildProcess a(Kpx41Exe(),
                   Produce(file, {boards[0].path(), boards[1].path()}, "A", 4, {"--log", copy}),
                   dir.path());
    ChildProcess b(Kpx41Exe(), Produce(file, {boards[2].path(), boards[3].path()}, "B", 4),
                   dir.path());
    ASSERT_EQ(a.Wait(), 0) << a.Err();
    ASSERT_EQ(b.Wait(), 0) << b.Err();
    EXPECT_NE(a.Out().find("series \"0005000 0000042 auto 1\" goes on at capcodes "),
              std::string::npos)
        << a.Out();
    EXPECT_NE(b.Out().find("done 4, failed 0, "), std::string::npos) << b.Out();

    const std::vector<Exported> rows = Export();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(OkCapcodes1(rows), Unbroken(5000, 8));
    std::map<std::string, int> perStation;
    std::map<std::string, CapcodePair> lastOnPort;
    for (const Exported& e : rows) {
        ++perStation[e.station];
        EXPECT_EQ(e.series, "0005000 0000042 auto 1");
        EXPECT_EQ(e.row.capcodes[1], 42);
        EXPECT_EQ(e.row.message, "Verify Success!");
        lastOnPort[e.row.port] = e.row.capcodes;
    }
    EXPECT_EQ(perStation, (std::map<std::string, int>{{"A", 4}, {"B", 4}}));
    // Each pager holds what the ledger says was written last on its board.
    for (const Board& board : boards) {
        EXPECT_EQ(MemoryCapcodes(board.simulator), lastOnPort[board.path()]) << board.path();
    }
    // The local copy holds station A's rows, as the ledger has them.
    std::ifstream in(copy);
    std::vector<LogRow> copied = ParseLog(in);
    ASSERT_EQ(copied.size(), 4u);
    for (const LogRow& row : copied) {
        const auto same = std::find_if(rows.begin(), rows.end(), [&](const Exported& e) {
            return e.station == "A" && e.row.capcodes == row.capcodes && e.row.time == row.time &&
                   e.row.sha256 == row.sha256 && e.row.port == row.port;
        });
        EXPECT_NE(same, rows.end()) << row.capcodes[0];
    }

    const Result json = Kpx41({"ledger", "status", "--json", "--ledger", url});
    EXPECT_EQ(json.code, 0) << json.err;
    for (const char* field :
         {"\"series\": \"0005000 0000042 auto 1\"", "\"auto_increase\": \"1\"", "\"ok\": 8,",
          "\"failed\": 0,", "\"station\": \"A\",\n        \"pagers\": 4,"}) {
        EXPECT_NE(json.out.find(field), std::string::npos) << field << " in " << json.out;
    }
    const std::string status = Status();
    EXPECT_EQ(status.rfind("series \"0005000 0000042 auto 1\" (auto 1): next 0005008 0000042, "
                           "ok 8, failed 0, unknown 0\n",
                           0),
              0u)
        << status;
    EXPECT_NE(status.find("  station A today: 4 pagers, "), std::string::npos) << status;
    EXPECT_NE(status.find("  station B today: 4 pagers, "), std::string::npos) << status;
}

// A station killed in the middle of a pager: the ledger keeps its capcodes as handed out, the
// status calls them unknown, and no other pager gets them.
TEST_F(LedgerTest, AKilledStationsCapcodesAreUnknownAndNotHandedOutAgain) {
    const std::string file = Series(6000, 42);
    {
        Board paced({}, true);
        ChildProcess station(Kpx41Exe(), Produce(file, {paced.path()}, "killed", 5), dir.path());
        // The first pager written, the second under way.
        ASSERT_TRUE(WaitForStatus([](const std::string& s) {
            return s.find("ok 1,") != std::string::npos &&
                   s.find("under way: capcodes 0006001 0000042") != std::string::npos;
        })) << Status();
        station.Kill(SIGKILL);
        EXPECT_EQ(station.Wait(), -1);
    }
    ASSERT_TRUE(WaitForStatus([](const std::string& s) {
        return s.find("unknown: capcodes 0006001 0000042, station killed, port ") !=
               std::string::npos;
    })) << Status();
    EXPECT_NE(Status().find("ok 1, failed 0, unknown 1\n"), std::string::npos) << Status();

    Board board;
    const Result next = Kpx41(Produce(file, {board.path()}, "next", 2));
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(OkCapcodes1(Export()), (std::vector<std::int32_t>{6000, 6002, 6003}));
    EXPECT_EQ(MemoryCapcodes(board.simulator)[0], 6003);
    const std::string status = Status();
    EXPECT_NE(status.find("next 0006004 0000042, ok 3, failed 0, unknown 1\n"), std::string::npos)
        << status;
    EXPECT_NE(status.find("unknown: capcodes 0006001 0000042, station killed"), std::string::npos)
        << status;
}

// The server goes away during a run: the station stops at its next step, names every pager
// whose state is unknown, and exits 1. Every pager it wrote is in the ledger or named, and its
// local copy has them all.
TEST_F(LedgerTest, AStoppedServerStopsTheStationAndLosesNothing) {
    const std::string file = Series(7000, 42);
    Board paced[2] = {Board({}, true), Board({}, true)};
    const std::string copy = dir.File("copy.csv");
    ChildProcess station(
        Kpx41Exe(), Produce(file, {paced[0].path(), paced[1].path()}, "s", 20, {"--log", copy}),
        dir.path());
    ASSERT_TRUE(WaitForStatus([](const std::string& s) { return s.find("ok 2,") != s.npos; }))
        << Status();
    ASSERT_TRUE(cluster.Stop()) << cluster.error();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(station.Wait(), 1) << station.Err();
    // It stopped within the pager under way.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 15s);
    const std::string err = station.Err();
    const std::string out = station.Out();
    ASSERT_TRUE(cluster.Start()) << cluster.error();

    // The pagers it says it wrote, and those whose state it says is unknown.
    std::set<std::int32_t> written, unknown;
    std::istringstream outLines(out);
    for (std::string l; std::getline(outLines, l);) {
        const auto at = l.find(": capcodes ");
        if (at != l.npos && l.size() > at + 11 + 7 && l.ends_with(": ok")) {
            written.insert(std::stoi(l.substr(at + 11, 7)));
        }
    }
    std::istringstream errLines(err);
    const std::string lost =
        "(ok) are handed out in the ledger without a row: their state is "
        "unknown; the series stops";
    for (std::string l; std::getline(errLines, l);) {
        const auto at = l.find("; capcodes ");
        if (at == l.npos) continue;
        EXPECT_EQ(l.rfind("kpx41 produce: ", 0), 0u) << l;
        EXPECT_NE(l.find(lost), l.npos) << l;
        unknown.insert(std::stoi(l.substr(at + 11, 7)));
    }
    const std::vector<Exported> rows = Export();
    std::set<std::int32_t> inLedger;
    for (const Exported& e : rows) {
        EXPECT_EQ(e.row.result, "ok");
        inLedger.insert(e.row.capcodes[0]);
    }
    EXPECT_GE(inLedger.size(), 2u);
    std::set<std::int32_t> accounted = inLedger;
    accounted.insert(unknown.begin(), unknown.end());
    EXPECT_EQ(written, accounted) << out << err;
    for (std::int32_t c : unknown) {
        EXPECT_FALSE(inLedger.count(c)) << c;
        EXPECT_NE(Status().find("unknown: capcodes " + CapcodeDigits(c) + " 0000042, station s"),
                  std::string::npos)
            << Status();
    }
    // One unbroken run, and the local copy has every pager, the unknown ones too.
    EXPECT_EQ(std::vector<std::int32_t>(accounted.begin(), accounted.end()),
              Unbroken(7000, static_cast<int>(accounted.size())));
    std::ifstream in(copy);
    std::set<std::int32_t> copied;
    for (const LogRow& row : ParseLog(in)) copied.insert(row.capcodes[0]);
    EXPECT_EQ(copied, written);

    // The series goes on after all of them.
    Board board;
    ASSERT_EQ(Kpx41(Produce(file, {board.path()}, "s", 1)).code, 0);
    EXPECT_EQ(MemoryCapcodes(board.simulator)[0], 7000 + static_cast<int>(accounted.size()));
}

// A failed pager's capcodes go to the next pager on any station, so the series stays one run;
// a run that stopped goes on where the ledger says; a capcode written ok in the ledger is
// refused whatever the series.
TEST_F(LedgerTest, FailedCapcodesGoFirstAndWrittenOnesAreRefused) {
    const std::string file = Series(8000, 42);
    {
        // The line dies in the middle of the second pager's write.
        sim::BoardOptions dying;
        dying.fault = {sim::Fault::HangUpOnWrite, 12};
        Board board(dying);
        const Result r = Kpx41(Produce(file, {board.path()}, "one", 4));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find("done 1, failed 1, "), std::string::npos) << r.out;
    }
    std::string status = Status();
    EXPECT_NE(status.find("next 0008002 0000042, ok 1, failed 1, unknown 0\n"), status.npos)
        << status;
    EXPECT_NE(status.find("  to retry: capcodes 0008001 0000042, station one, port "), status.npos)
        << status;

    Board other;
    const Result r = Kpx41(Produce(file, {other.path()}, "two", 2));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<Exported> rows = Export();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].row.result, "failed");
    EXPECT_EQ(rows[1].row.message, "Write error!");
    EXPECT_EQ(rows[2].row.capcodes[0], 8001);
    EXPECT_EQ(rows[2].station, "two");
    EXPECT_EQ(OkCapcodes1(rows), Unbroken(8000, 3));
    status = Status();
    EXPECT_NE(status.find("next 0008003 0000042, ok 3, failed 1, unknown 0\n"), status.npos)
        << status;
    EXPECT_EQ(status.find("to retry"), status.npos) << status;

    // Another series from the same capcodes: 8000 is written already.
    Board fresh;
    const Result refused = Kpx41(Produce(file, {fresh.path()}, "two", 1, {"--series", "again"}));
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("kpx41 produce: capcode 1 = 0008000 is already written in the "
                               "ledger\n"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(fresh.simulator.writes(), 0);
    // A series counts what it was started with.
    const Result mixed =
        Kpx41(Produce(file, {fresh.path()}, "two", 1,
                      {"--series", "0008000 0000042 auto 1", "--auto-increase", "1,2"}));
    EXPECT_EQ(mixed.code, 1);
    EXPECT_EQ(mixed.err,
              "kpx41 produce: the series \"0008000 0000042 auto 1\" counts capcodes 1, "
              "not --auto-increase 1,2\n");
    EXPECT_EQ(fresh.simulator.writes(), 0);
}

// The same server, without boards.
class LedgerSchema : public LedgerTest {};

// Stations starting at the same moment on a new database: the tables are made once, and
// every station gets on.
TEST_F(LedgerSchema, StationsStartingAtOnceCreateTheSchemaOnce) {
    constexpr int kStations = 8;
    std::latch go(kStations);
    std::vector<std::string> errors(kStations);
    std::vector<bool> opened(kStations);
    std::vector<std::thread> stations;
    for (int i = 0; i < kStations; ++i) {
        stations.emplace_back([&, i] {
            go.arrive_and_wait();
            opened[i] = PgLedger::Open(url, &errors[i]) != nullptr;
        });
    }
    for (std::thread& t : stations) t.join();
    for (int i = 0; i < kStations; ++i) EXPECT_TRUE(opened[i]) << errors[i];
    EXPECT_EQ(cluster.Sql("line", "SELECT version FROM kpx41_schema"), "1\n");
    // Two processes on the same new database.
    ASSERT_TRUE(cluster.CreateDatabase("second"));
    const std::string second = cluster.Url("second");
    ChildProcess a(Kpx41Exe(), {"ledger", "status", "--ledger", second}, dir.path());
    ChildProcess b(Kpx41Exe(), {"ledger", "status", "--ledger", second}, dir.path());
    EXPECT_EQ(a.Wait(), 0) << a.Err();
    EXPECT_EQ(b.Wait(), 0) << b.Err();
    EXPECT_EQ(a.Out(), "no series in the ledger\n");
    EXPECT_EQ(cluster.Sql("second", "SELECT version FROM kpx41_schema"), "1\n");

    // A ledger written by a newer program is left alone.
    cluster.Sql("second", "UPDATE kpx41_schema SET version = 2");
    const Result newer = Kpx41({"ledger", "status", "--ledger", second});
    EXPECT_EQ(newer.code, 1);
    EXPECT_NE(newer.err.find("has tables of version 2; this program knows version 1 and older"),
              std::string::npos)
        << newer.err;
}

// The server's list of sessions names the program and the station, unless the connection
// string names itself; a key=value string reaches the same ledger as the URL.
TEST_F(LedgerSchema, EachConnectionIsNamedAfterItsStation) {
    const std::string keyValue = "host=" + cluster.socketDir() +
                                 " port=" + std::to_string(cluster.port()) +
                                 " dbname=line user=postgres application_name=mine";
    std::string error;
    const auto plain = PgLedger::Open(url, &error);
    ASSERT_TRUE(plain) << error;
    const auto named = PgLedger::Open(keyValue, &error);
    ASSERT_TRUE(named) << error;
    const auto sessions = [&] {
        return cluster.Sql("line",
                           "SELECT application_name FROM pg_stat_activity WHERE application_name"
                           " LIKE 'kpx41%' OR application_name = 'mine' ORDER BY 1");
    };
    EXPECT_EQ(sessions(), "kpx41\nmine\n");
    SeriesRequest request;
    request.fromFile = {1000, 42};
    request.autoIncrease = {true, false};
    request.count = 1;
    CapcodePair next;
    ASSERT_TRUE(plain->StartSeries("s", "bench 3", request, &next, &error)) << error;
    ASSERT_TRUE(named->StartSeries("s", "bench 4", request, &next, &error)) << error;
    EXPECT_EQ(sessions(), "kpx41 station bench 3\nmine\n");
}

// The URL's password never reaches the output, the log, the trace or an error message.
TEST_F(LedgerTest, ThePasswordNeverShows) {
    const std::string secret = "Sesame-7q";
    const std::string file = Series(9000, 42);
    Board board;
    const std::string log = dir.File("copy.csv"), trace = dir.File("frames.trace");
    std::vector<std::string> args =
        Produce(file, {board.path()}, "pw", 1, {"--log", log, "--trace", trace});
    *(std::find(args.begin(), args.end(), "--ledger") + 1) = cluster.Url("line", secret);
    const Result ok = Kpx41(args);
    ASSERT_EQ(ok.code, 0) << ok.err;
    for (const std::string& text :
         {ok.out, ok.err, testing::ReadFile(log), testing::ReadFile(trace)}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    EXPECT_GT(testing::ReadFile(trace).size(), 1000u);

    const std::string socket =
        "host=" + cluster.socketDir() + "&port=" + std::to_string(cluster.port());
    struct Case {
        std::vector<std::string> args;
        std::string err;  // how the error starts
    } cases[] = {
        // No server there.
        {{"ledger", "status", "--ledger",
          "postgresql://postgres:" + secret + "@/line?host=" + dir.path() + "&port=1"},
         "kpx41 ledger: cannot reach the ledger postgresql://postgres:***@/line?host=" +
             dir.path() + "&port=1: "},
        // The password in the query, percent-encoded, and a database that is not there.
        {{"ledger", "export", "--ledger",
          "postgresql://postgres@/nosuch?" + socket + "&password=Sesame%2D7q"},
         "kpx41 ledger: cannot reach the ledger postgresql://postgres@/nosuch?" + socket +
             "&password=***: "},
        {{"produce", file, "--port", board.path(), "--auto-increase", "1", "--count", "1",
          "--ledger", "postgresql://nobody:" + secret + "@/line?" + socket},
         "kpx41 produce: cannot reach the ledger postgresql://nobody:***@/line?" + socket + ": "},
        {{"ledger", "status", "postgresql://postgres:" + secret + "@/line"},
         "kpx41 ledger: unknown argument postgresql://postgres:***@/line\n"},
    };
    for (const Case& c : cases) {
        const Result r = Kpx41(c.args);
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Sesame"), std::string::npos) << r.err;
    }
    EXPECT_EQ(board.simulator.writes(), 8);
}

// What libpq is given and what a message shows, for the password wherever libpq finds it.
TEST(LedgerCli, TheConnectionGetsTimeoutsAndANameAndShowsNoPasswordLibpqReads) {
    struct Case {
        std::string text;
        std::string shown;
        std::vector<std::string> given;  // in what libpq is given
    } cases[] = {
        {"postgresql://u:p%41ss@h/db",
         "postgresql://u:***@h/db",
         {"password='pAss'", "connect_timeout='10'", "keepalives='1'", "tcp_user_timeout='25000'",
          "application_name='kpx41'", "host='h'"}},
        // A key this program does not read as the password, libpq does: only the server shows.
        {"postgresql://u@h:5433/db?pass%77ord=s%65cret",
         "host=h port=5433 dbname=db user=u",
         {"password='secret'"}},
        {"host=h connect_timeout=3 application_name=mine password='it\\'s'",
         "host=h connect_timeout=3 application_name=mine password=***",
         {"connect_timeout='3'", "application_name='mine'", "password='it\\'s'"}},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<LedgerConninfo> info = ReadLedgerConninfo(c.text, "kpx41", &error);
        ASSERT_TRUE(info) << c.text << ": " << error;
        EXPECT_EQ(info->shown, c.shown);
        for (const std::string& part : c.given) {
            EXPECT_NE(info->conninfo.find(part), std::string::npos)
                << part << " in " << info->conninfo;
        }
    }
    std::string error;
    EXPECT_FALSE(ReadLedgerConninfo("host=h password=Sesame bogus=1", "kpx41", &error));
    EXPECT_EQ(error, "invalid connection option \"bogus\"");
}

// A server that takes the connection and never answers: the station gives up within the
// connect_timeout (10 s unless the string sets one) with the ledger's message.
TEST(LedgerCli, AServerThatNeverAnswersFailsWithinTheTimeout) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    // The kernel completes the connections in the backlog; no one ever reads them.
    ASSERT_EQ(listen(listener, 8), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    struct Case {
        std::string ledger;
        std::chrono::seconds timeout;
    } cases[] = {
        {"postgresql://u:Sesame@127.0.0.1:" + port + "/line", 10s},
        {"host=127.0.0.1 port=" + port + " password=Sesame connect_timeout=2", 2s},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Result r = Kpx41({"ledger", "status", "--ledger", c.ledger});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.rfind("kpx41 ledger: cannot reach the ledger ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("timeout expired"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Sesame"), std::string::npos) << r.err;
        EXPECT_GE(took, c.timeout - 1s);
        EXPECT_LT(took, c.timeout + 5s);
    }
    close(listener);
}

TEST(LedgerCli, UsageErrors) {
    const std::string url = "postgresql://u@/db";
    const std::vector<std::string> produce[] = {
        {"produce", "a.tbl", "--port", "p", "--auto-increase", "1", "--count", "2", "--ledger",
         "mysql://u@h/x"},
        {"produce", "a.tbl", "--port", "p", "--auto-increase", "1", "--count", "2", "--log", "l",
         "--series", "s"},
        {"produce", "a.tbl", "--port", "p", "--auto-increase", "1", "--count", "2", "--log", "l",
         "--station", "s"},
        {"produce", "a.tbl", "--port", "p", "--auto-increase", "1", "--count", "2", "--ledger"},
    };
    for (const auto& args : produce) {
        const Result r = Kpx41(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("usage: kpx41 produce FILE"), std::string::npos) << r.err;
    }
    const std::vector<std::string> ledger[] = {
        {"ledger"},
        {"ledger", "status"},
        {"ledger", "--ledger", url},
        {"ledger", "status", "--ledger", "/tmp/x.db"},
        {"ledger", "status", "--ledger", url, "--series", "s"},
        {"ledger", "export", "--ledger"},
        {"ledger", "status", "export", "--ledger", url},
        {"ledger", "export", "--json", "--ledger", url},
    };
    for (const auto& args : ledger) {
        const Result r = Kpx41(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("usage: kpx41 ledger (status | export [--series NAME]) --ledger URL"),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace kpx::cli
