#include <gtest/gtest.h>

#include <sstream>

#include "production/csv_log.h"
#include "production/ledger_report.h"
#include "production/ledger_url.h"

namespace kpx {
namespace {

TEST(LedgerUrl, EveryPasswordIsMaskedAndKnown) {
    struct Case {
        std::string url;
        std::string shown;
        std::vector<std::string> secrets;
    } cases[] = {
        {"postgresql://line@db1/series", "postgresql://line@db1/series", {}},
        {"postgresql://line:Se%2Fsame@db1:5433/series",
         "postgresql://line:***@db1:5433/series",
         {"Se%2Fsame", "Se/same"}},
        {"postgres://:pw@/db?host=/run/pg", "postgres://:***@/db?host=/run/pg", {"pw"}},
        // An @ in the password, and a password in the query as well.
        {"postgresql://u:a@b@h/db?sslmode=require&password=q1&port=5",
         "postgresql://u:***@h/db?sslmode=require&password=***&port=5",
         {"q1", "a@b"}},
        {"postgresql:///db?password=only", "postgresql:///db?password=***", {"only"}},
        // The colon of a port is no password.
        {"postgresql://host:5432/db", "postgresql://host:5432/db", {}},
        // key=value strings, with libpq's blanks, quotes and backslashes.
        {"host=db1 dbname=line password=se\\ cret user=u",
         "host=db1 dbname=line password=*** user=u",
         {"se\\ cret", "se cret"}},
        {"dbname = x password = 'a b\\'c' port=5",
         "dbname = x password = *** port=5",
         {"'a b\\'c'", "a b'c"}},
        {"host=/tmp dbname=x", "host=/tmp dbname=x", {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsLedgerUrl(c.url)) << c.url;
        EXPECT_EQ(RedactUrl(c.url), c.shown) << c.url;
        EXPECT_EQ(UrlSecrets(c.url), c.secrets) << c.url;
    }
    for (const char* other : {"mysql://u:p@h/db", "", "line", "=x", "dbname='open", "host=h x"}) {
        EXPECT_FALSE(IsLedgerUrl(other)) << other;
    }
}

TEST(LedgerUrl, AClientErrorBecomesOneLineWithoutThePassword) {
    const std::string url = "postgresql://u:p%40ss@h/db";
    EXPECT_EQ(LedgerMessage("connection to server failed:\n\tpassword \"p@ss\" and p%40ss "
                            "refused\n",
                            url),
              "connection to server failed: password \"***\" and *** refused");
    EXPECT_EQ(LedgerMessage("server closed the connection\n", "postgresql://u@h/db"),
              "server closed the connection");
}

TEST(LedgerStatus, ShowsEachSeriesItsCapcodesAndStations) {
    LedgerSeries s;
    s.name = "0001000 0000042 auto 1";
    s.autoIncrease = {true, false};
    s.next = {1010, 42};
    s.ok = 8;
    s.failed = 2;
    s.handouts = {
        {{1008, 42}, LedgerHandout::State::Returned, "A", "/dev/ttyUSB0", "2026-12-09T04:00:00Z"},
        {{1009, 42}, LedgerHandout::State::Unknown, "B", "/dev/ttyUSB1", "2026-12-09T04:00:02Z"},
    };
    s.today = {{"A", 5, 0.01}, {"B", 1, 0.0}};
    LedgerSeries both;
    both.name = "run 7";
    both.autoIncrease = {true, true};
    both.next = {7, 9};
    EXPECT_EQ(FormatLedgerStatus({s, both}),
              "series \"0001000 0000042 auto 1\" (auto 1): next 0001010 0000042, ok 8, failed 2, "
              "unknown 1\n"
              "  to retry: capcodes 0001008 0000042, station A, port /dev/ttyUSB0, handed out "
              "2026-12-09T04:00:00Z\n"
              "  unknown: capcodes 0001009 0000042, station B, port /dev/ttyUSB1, handed out "
              "2026-12-09T04:00:02Z\n"
              "  station A today: 5 pagers, 500.0 pagers per hour\n"
              "  station B today: 1 pagers, - pagers per hour\n"
              "series \"run 7\" (auto 1,2): next 0000007 0000009, ok 0, failed 0, unknown 0\n");
    EXPECT_EQ(FormatLedgerStatus({}), "no series in the ledger\n");
    EXPECT_EQ(DefaultSeriesName({1234567, 42}, {false, true}), "1234567 0000042 auto 2");
    EXPECT_EQ(
        FormatLedgerRow(
            {{"2026-12-09T04:00:00Z", "p", {7, 8}, "ab", "ok", "Verify Success!"}, "pc, 2", "s"}),
        "2026-12-09T04:00:00Z,p,0000007,0000008,ab,ok,Verify Success!,\"pc, 2\",s");
}

// A log file in memory that can be told to fail, as a full disk does.
class MemoryFile : public AppendFile {
  public:
    explicit MemoryFile(std::string* text, bool* full) : text_(text), full_(full) {}
    bool Append(std::string_view text, std::string* error) override {
        if (*full_) {
            *error = "No space left on device";
            return false;
        }
        text_->append(text);
        return true;
    }

  private:
    std::string* text_;
    bool* full_;
};

TEST(CsvLedger, ANewLogGetsItsHeaderAndAWrittenCapcodeIsRefused) {
    std::string text, copyText;
    bool full = false, copyFull = false;
    std::ostringstream out, err;
    const std::string logged = FormatLogRow({"t", "p", {1001, 42}, "00", "ok", ""}) + "\n";
    SeriesRequest request{{1000, 42}, {true, false}, 5, false};
    std::unique_ptr<CsvLog> log = CsvLog::Start(
        "runs.csv", "", std::make_unique<MemoryFile>(&text, &full), request, out, err);
    ASSERT_NE(log, nullptr) << err.str();
    EXPECT_EQ(text, std::string(kLogHeader) + "\n");

    // Over an older log: capcode 1001 is written there, so the series stops after 1000.
    text = logged;
    log = CsvLog::Start("runs.csv", logged, std::make_unique<MemoryFile>(&text, &full), request,
                        out, err);
    ASSERT_NE(log, nullptr) << err.str();
    EXPECT_EQ(text, logged);
    CopiedLedger ledger(std::move(log), "copy.csv",
                        std::make_unique<MemoryFile>(&copyText, &copyFull));
    std::string refusal, error;
    EXPECT_EQ(ledger.Take("p", &refusal, &error), (CapcodePair{1000, 42}));
    ASSERT_TRUE(ledger.Finish({"t", "p", {1000, 42}, "ff", "ok", ""}, &error)) << error;
    EXPECT_EQ(ledger.Take("p", &refusal, &error), std::nullopt);
    EXPECT_EQ(refusal,
              "capcode 1 = 0001001 is already written in the log runs.csv; --resume goes on after "
              "the last capcodes written");
    EXPECT_EQ(error, "");
    EXPECT_EQ(copyText, FormatLogRow({"t", "p", {1000, 42}, "ff", "ok", ""}) + "\n");
    EXPECT_TRUE(ledger.Over());
}

// The copy of a station's rows fails: the ledger still gets the row, and the station stops.
TEST(CsvLedger, ACopyThatCannotBeWrittenStopsTheStation) {
    std::string text, copyText;
    bool full = false, copyFull = false;
    std::ostringstream out, err;
    SeriesRequest request{{500, 42}, {true, false}, 5, false};
    CopiedLedger ledger(CsvLog::Start("runs.csv", "", std::make_unique<MemoryFile>(&text, &full),
                                      request, out, err),
                        "copy.csv", std::make_unique<MemoryFile>(&copyText, &copyFull));
    std::string refusal, error;
    const auto first = ledger.Take("p", &refusal, &error);
    ASSERT_TRUE(first);
    const auto second = ledger.Take("q", &refusal, &error);
    ASSERT_TRUE(second);
    copyFull = true;
    EXPECT_FALSE(ledger.Finish({"t", "p", *first, "00", "ok", ""}, &error));
    EXPECT_EQ(error,
              "cannot write the local copy copy.csv: No space left on device; capcodes 0000500 "
              "0000042 (ok) are in the ledger but missing from the copy; the series stops");
    EXPECT_NE(text.find(FormatLogRow({"t", "p", *first, "00", "ok", ""})), std::string::npos);
    EXPECT_EQ(ledger.Take("p", &refusal, &error), std::nullopt);
    EXPECT_FALSE(ledger.Over());  // the second pager is still under way
    ledger.Finish({"t", "q", *second, "00", "failed", "Write error!"}, &error);
    EXPECT_TRUE(ledger.Over());

    // The log itself full: the station stops naming the pager whose row is lost.
    full = true;
    copyFull = false;
    CopiedLedger other(
        std::make_unique<CsvLog>("runs.csv", std::make_unique<MemoryFile>(&text, &full),
                                 CapcodePair{600, 42}, request, std::vector<LogRow>{}),
        "copy.csv", std::make_unique<MemoryFile>(&copyText, &copyFull));
    const auto c = other.Take("p", &refusal, &error);
    ASSERT_TRUE(c);
    EXPECT_FALSE(other.Finish({"t", "p", *c, "00", "ok", ""}, &error));
    EXPECT_EQ(error,
              "runs.csv: cannot be written: No space left on device; capcodes 0000600 0000042 "
              "(ok) are missing from it or cut short; the series stops");
    EXPECT_TRUE(other.Over());
}

}  // namespace
}  // namespace kpx
