// A chain's shared history on a real PostgreSQL server started for these tests: pushes that are
// repeated, cut short or meet a stopped server store every row once; two shops read together;
// addresses never carry a password; TLS checks the server's name.
#include "HistoryServer.h"
#include "BackgroundPush.h"
#include "CliProcess.h"
#include "HistoryPush.h"
#include "HistoryStore.h"
#include "HistoryTestSupport.h"
#include "Journal.h"
#include "PgCluster.h"
#include "ReportArchive.h"
#include "SalesHistory.h"

#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <set>
#include <thread>

namespace {

constexpr char Role[] = "chain";
constexpr char Password[] = "Pw-9f3!kq"; // never to be seen in any output

TPgCluster* Cluster = nullptr;

class ServerTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (TPgCluster::BinDir().empty())
            return;
        Cluster = new TPgCluster;
        if (const std::string problem = Cluster->Start(); !problem.empty()) {
            ADD_FAILURE() << "the test server did not start: " << problem;
            delete Cluster;
            Cluster = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete Cluster;
        Cluster = nullptr;
    }

protected:
    QTemporaryDir dir;
    std::string database;

    void SetUp() override {
        if (TPgCluster::BinDir().empty())
            GTEST_SKIP() << "NO POSTGRESQL SERVER INSTALLED: the chain tests did not run "
                            "(scripts/setup installs package postgresql)";
        ASSERT_NE(Cluster, nullptr);
        if (!Cluster->Running()) {
            ASSERT_TRUE(Cluster->Restart());
        }
        static int next = 0;
        database = "chain_" + std::to_string(::getpid()) + "_" + std::to_string(++next);
        ASSERT_TRUE(Cluster->CreateDatabase(database, Role, Password));
    }

    // Over the socket in the cluster's folder.
    QString SocketUrl() const {
        // Concatenated: the encoded path's "%2F" would be taken for an argument.
        return QString("postgresql://") + Role + "@" +
               QUrl::toPercentEncoding(QString::fromStdString(Cluster->SocketDir())) + ":" +
               QString::number(Cluster->Port()) + "/" + QString::fromStdString(database);
    }
    // Over TCP with TLS, the password from a passfile.
    QString TlsUrl(const QString& host, const QString& mode = "verify-full") const {
        return QString("postgresql://%1@%2:%3/%4?sslmode=%5&sslrootcert=%6&passfile=%7")
            .arg(Role, host)
            .arg(Cluster->Port())
            .arg(QString::fromStdString(database), mode, QString::fromStdString(Cluster->CaFile()),
                 QString::fromStdString(Cluster->PassFile(Role, Password)));
    }
    THistoryServer Server(const QString& url) const {
        QString error;
        const std::optional<THistoryServer> server = ParseServerAddress(url, &error);
        EXPECT_TRUE(server) << error.toStdString();
        return server.value_or(THistoryServer{});
    }
    std::string Count(const std::string& sql) const { return Cluster->Sql(database, sql); }
};

// Reports, journal entries (one still running) and sales snapshots of one shop.
void Fill(THistoryStore& store, int reports, int entries, int snapshots, int lines,
          const QString& reg = "ECR A") {
    for (int r = 0; r < reports; ++r) {
        QString uuid;
        ASSERT_EQ(
            ArchiveReport(
                store,
                SampleReport(
                    QString("Z REPORT %1\r\nCAFE %2\r\n").arg(r).arg(store.Shop()).toStdString(),
                    reg.toStdString()),
                Utc(2026, 3, 1 + r % 28), &uuid),
            "");
        ASSERT_EQ(MarkReportCleared(store, uuid), "");
    }
    for (int e = 0; e < entries; ++e) {
        TJournalEntry entry;
        // The running one has just begun: a day-old one would have been given up for lost.
        entry.started =
            e + 1 == entries ? QDateTime::currentDateTimeUtc() : Utc(2026, 3, 1 + e % 28);
        entry.ended = entry.started.addSecs(3);
        entry.registerName = reg;
        entry.port = "COM2";
        entry.rate = 115200;
        entry.operation = operations::Upload;
        entry.result = e + 1 == entries ? results::Unfinished : results::Done;
        ASSERT_EQ(WriteJournalEntry(store, entry), "");
    }
    for (int s = 0; s < snapshots; ++s) {
        TSalesSnapshot snapshot;
        snapshot.taken = Utc(2026, 3, 1 + s % 28, 10 + s / 28);
        snapshot.registerName = reg;
        snapshot.port = "COM2";
        snapshot.decimals = 2;
        for (int l = 0; l < lines; ++l)
            snapshot.items.push_back({1000 + l, l + 1, QString("ITEM %1").arg(l), 1 + l % 8,
                                      int64_t(1000) * (s + 1), int64_t(250) * (s + 1)});
        ASSERT_EQ(StoreSalesSnapshot(store, snapshot), "");
    }
}

} // namespace

TEST(ServerAddress, PasswordsAreRefusedAndNeverRepeated) {
    struct Case {
        const char* text;
        bool taken;
        const char* errorPart;
        const char* display; // when taken
    } cases[] = {
        {"postgresql://shop1@hq.example/chain", true, "", "postgresql://shop1@hq.example/chain"},
        {"postgres://shop1@hq.example:6432/chain?sslmode=verify-full&sslrootcert=/etc/ca.crt", true,
         "",
         "postgresql://shop1@hq.example:6432/chain?sslmode=verify-full&sslrootcert=/etc/ca.crt"},
        {"postgresql://shop1@%2Fvar%2Frun%2Fpostgresql/chain", true, "",
         "postgresql://shop1@%2Fvar%2Frun%2Fpostgresql/chain"},
        {"postgresql://[::1]:5433/chain", true, "", "postgresql://[::1]:5433/chain"},
        {"service=chain", true, "", "service=chain"},
        {"postgresql:///chain?service=hq", true, "", "postgresql:///chain?service=hq"},
        {"postgresql://shop1:Pw-9f3!kq@hq.example/chain", false, "~/.pgpass", ""},
        {"postgresql://shop1:@hq.example/chain", false, "holds a password", ""},
        {"postgresql://shop1@hq.example/chain?password=Pw-9f3!kq", false, "pg_service.conf", ""},
        {"postgresql://shop1@hq.example/chain?PassWord=Pw-9f3!kq", false, "password", ""},
        {"postgresql://hq.example/chain?sslmode=verify-full&options=-c%20x", false,
         "unknown setting: options", ""},
        {"postgresql://hq.example:99999/chain", false, "port", ""},
        {"postgresql://", false, "names no host", ""},
        {"service=", false, "service=", ""},
        {"service=a b", false, "service=", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto server = ParseServerAddress(c.text, &error);
        EXPECT_EQ(server.has_value(), c.taken) << error.toStdString();
        EXPECT_TRUE(error.contains(c.errorPart)) << error.toStdString();
        EXPECT_FALSE(error.contains(Password));
        if (server) {
            EXPECT_EQ(server->Display(), c.display);
            EXPECT_FALSE(server->ConnectOptions().contains("password"));
        }
        EXPECT_FALSE(RedactedAddress(c.text).contains(Password))
            << RedactedAddress(c.text).toStdString();
    }
    EXPECT_EQ(RedactedAddress("host=h password='a b' user=u"), "host=h password=*** user=u");
    EXPECT_EQ(ServerSearchQuery("cafe o'brien"), "'cafe':* & 'o''brien':*");
}

TEST_F(ServerTest, PushStoresEveryRowOnceHoweverOftenItRuns) {
    THistoryStore local;
    ASSERT_TRUE(local.Open(dir.filePath("history.sqlite").toStdString()));
    local.SetShop("Shop North");
    Fill(local, 3, 4, 2, 30);
    const THistoryServer server = Server(SocketUrl());
    TPushResult first = PushToServer(local, server, 0);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.sent.salesLines, 60);
    const std::string expected = "3|4|2|60|3";
    const std::string counts =
        "SELECT (SELECT count(*) FROM reports) || '|' || (SELECT count(*) FROM journal) || '|' || "
        "(SELECT count(*) FROM sales_snapshots) || '|' || (SELECT count(*) FROM sales) || '|' || "
        "(SELECT count(*) FROM report_texts)";
    EXPECT_EQ(Count(counts), expected);
    // Again, and with batches of one row: nothing doubles.
    for (int batch : {5000, 1}) {
        TPushOptions options;
        options.batchRows = batch;
        EXPECT_EQ(PushToServer(local, server, 0, options).error, "");
        EXPECT_EQ(Count(counts), expected);
    }
    // What changed after it was pushed follows: the running operation ended.
    TJournalFilter filter;
    QString error;
    std::vector<TJournalEntry> entries = ListJournal(local, filter, &error);
    ASSERT_EQ(entries.front().result, results::Unfinished);
    entries.front().result = results::Failed;
    entries.front().error = "Timeout";
    ASSERT_EQ(WriteJournalEntry(local, entries.front()), "");
    EXPECT_EQ(PushToServer(local, server, 0).error, "");
    EXPECT_EQ(Count("SELECT result || ' ' || error FROM journal WHERE uuid = '" +
                    entries.front().uuid.toStdString() + "'"),
              "failed Timeout");
    EXPECT_EQ(Count("SELECT count(*) FROM journal WHERE result = 'unfinished'"), "0");
    EXPECT_EQ(Count("SELECT DISTINCT shop FROM reports"), "Shop North");
    // Only what is new goes: the second push sent nothing but the unsettled rows.
    const TPushResult again = PushToServer(local, server, 0);
    EXPECT_EQ(again.sent.reports + again.sent.snapshots, 0);
}

TEST_F(ServerTest, TwoShopsAreReadTogetherFromTheServer) {
    THistoryStore north, south;
    ASSERT_TRUE(north.Open(dir.filePath("north.sqlite").toStdString()));
    ASSERT_TRUE(south.Open(dir.filePath("south.sqlite").toStdString()));
    north.SetShop("North");
    south.SetShop("South");
    Fill(north, 2, 2, 2, 5, "ECR N");
    Fill(south, 1, 3, 1, 5, "ECR S");
    const THistoryServer address = Server(SocketUrl());
    ASSERT_EQ(PushToServer(north, address, 0).error, "");
    ASSERT_EQ(PushToServer(south, address, 0).error, "");
    THistoryStore server;
    ASSERT_TRUE(server.OpenServer(address)) << server.Problem().toStdString();
    QString error;
    const std::vector<TArchivedReport> reports = ListReports(server, {}, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(reports.size(), 3u);
    std::multiset<QString> shops;
    for (const TArchivedReport& r : reports)
        shops.insert(r.shop + "/" + r.registerName);
    EXPECT_EQ(shops, (std::multiset<QString>{"North/ECR N", "North/ECR N", "South/ECR S"}));
    TReportFilter filter;
    filter.words = "cafe sou";
    EXPECT_EQ(CountReports(server, filter, &error), 1) << error.toStdString();
    filter.words = "o'brien";
    EXPECT_EQ(CountReports(server, filter, &error), 0) << error.toStdString();
    const std::optional<TArchivedReport> shown = ArchivedReport(server, reports.back().id, &error);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->RawText().left(8), "Z REPORT");
    TJournalFilter journal;
    journal.registerName = "ecr s";
    EXPECT_EQ(ListJournal(server, journal, &error).size(), 3u);
    journal = {};
    journal.failedOnly = true;
    EXPECT_EQ(ListJournal(server, journal, &error).size(), 2u) << "each shop's running one";
    // Both shops' sales add up; 2.50 a snapshot, the second North one counted from the first.
    const std::vector<TSoldLine> sold =
        SoldBetween(server, Utc(2026, 1, 1), Utc(2027, 1, 1), TSalesBy::Item, -1, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(sold.size(), 5u);
    EXPECT_EQ(sold[0].quantity, 3000);
    EXPECT_EQ(sold[0].total, 750);
    EXPECT_EQ(sold[0].decimals, 2);
    const std::vector<TSoldLine> departments =
        SoldBetween(server, Utc(2026, 1, 1), Utc(2027, 1, 1), TSalesBy::Department, -1, &error);
    EXPECT_EQ(departments.size(), 5u);
}

TEST_F(ServerTest, AStoppedServerLosesNothingAndIsWaitedFor) {
    THistoryStore local;
    ASSERT_TRUE(local.Open(dir.filePath("history.sqlite").toStdString()));
    Fill(local, 2, 2, 1, 10);
    const THistoryServer server = Server(TlsUrl("localhost"));
    ASSERT_TRUE(Cluster->Stop());
    const TPushResult down = PushToServer(local, server, 0);
    EXPECT_TRUE(down.serverFailed);
    EXPECT_TRUE(down.error.contains("cannot be reached")) << down.error.toStdString();
    EXPECT_TRUE(down.error.contains(server.Display())) << down.error.toStdString();
    EXPECT_FALSE(down.error.contains(Password));
    // The push waits while the server comes back.
    std::thread restart([] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_TRUE(Cluster->Restart());
    });
    const TPushResult waited = PushToServer(local, server, 120);
    restart.join();
    EXPECT_EQ(waited.error, "");
    EXPECT_EQ(Count("SELECT count(*) FROM sales"), "10");
    EXPECT_EQ(Count("SELECT count(*) FROM reports"), "2");
}

TEST_F(ServerTest, TlsChecksTheServersName) {
    struct Case {
        QString url;
        bool opens;
        const char* problemPart;
    } cases[] = {
        {TlsUrl("localhost"), true, ""},
        {TlsUrl("127.0.0.1"), false, "127.0.0.1"},
        {TlsUrl("localhost", "verify-ca")
             .replace(QString::fromStdString(Cluster->CaFile()),
                      QString::fromStdString(Cluster->Path("tls/server.crt"))),
         false, "certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        THistoryStore server;
        EXPECT_EQ(server.OpenServer(Server(c.url)), c.opens);
        EXPECT_TRUE(server.Problem().contains(c.problemPart)) << server.Problem().toStdString();
        EXPECT_FALSE(server.Problem().contains(Password));
    }
    // The password came from the passfile, and the connection was encrypted.
    THistoryStore server;
    ASSERT_TRUE(server.OpenServer(Server(TlsUrl("localhost"))));
    QSqlDatabase db = server.Database();
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
    ASSERT_TRUE(query.next());
    EXPECT_TRUE(query.value(0).toBool());
}

// ---- The command line ----

namespace {

class CliServerTest : public ServerTest {
protected:
    TCliRig rig;
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(rig.Prepare(QPLU_CLI_PATH));
    }
    QString Local(const char* name = "history.sqlite") const { return rig.dir.filePath(name); }
};

} // namespace

TEST_F(CliServerTest, PushesKilledAtRandomMomentsLoseAndDoubleNothing) {
    {
        THistoryStore local;
        ASSERT_TRUE(local.Open(Local().toStdString()));
        Fill(local, 40, 300, 60, 200);
    }
    const QStringList push{"history", "push", "--history", Local(), "--history", SocketUrl()};
    std::mt19937 random(std::random_device{}());
    int killed = 0;
    for (int run = 0; run < 25; ++run) {
        QProcess process;
        rig.Start(process, push);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
        if (process.state() == QProcess::Running) {
            ::kill(pid_t(process.processId()), SIGKILL);
            ++killed;
        }
        process.waitForFinished(60000);
    }
    std::printf("%d of 25 pushes killed midway\n", killed);
    const TToolRun last = rig.Run(push + QStringList{"--json"});
    ASSERT_EQ(last.exit, 0) << last.err.toStdString();
    EXPECT_EQ(Count("SELECT count(*) || ' ' || count(DISTINCT uuid) FROM reports"), "40 40");
    EXPECT_EQ(Count("SELECT count(*) FROM report_texts"), "40");
    EXPECT_EQ(Count("SELECT count(*) || ' ' || count(DISTINCT uuid) FROM journal"), "300 300");
    EXPECT_EQ(Count("SELECT count(*) FROM sales_snapshots"), "60");
    EXPECT_EQ(Count("SELECT count(*) FROM sales"), "12000");
    EXPECT_EQ(Count("SELECT count(*) FROM sales_snapshots sn WHERE (SELECT count(*) FROM sales "
                    "WHERE snapshot_id = sn.id) <> 200"),
              "0")
        << "every snapshot whole";
}

TEST_F(CliServerTest, AddressesWithPasswordsAreRefusedAndReadsShowTheShops) {
    const std::string secretUrl = "postgresql://chain:" + std::string(Password) + "@localhost/x";
    IniFile cfg(rig.Path("SYSTEM.CFG"));
    cfg.WriteString("History", "Server", secretUrl);
    ASSERT_TRUE(cfg.Save());
    struct Case {
        QStringList args;
        int exit;
    } refused[] = {
        {{"history", "push", "--history", QString::fromStdString(secretUrl)}, 2},
        {{"history", "push", "--history", Local()}, 2},
        {{"history", "reports", "--history", Local()}, 2},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TToolRun run = rig.Run(c.args);
        EXPECT_EQ(run.exit, c.exit);
        EXPECT_TRUE(run.err.contains("~/.pgpass")) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(Password) || run.out.contains(Password));
    }
    // Two shops, one server set in SYSTEM.CFG, read with their shop and register.
    cfg.WriteString("History", "Server", SocketUrl().toStdString());
    for (const char* shop : {"North", "South"}) {
        cfg.WriteString("History", "Shop", shop);
        ASSERT_TRUE(cfg.Save());
        {
            THistoryStore local;
            ASSERT_TRUE(local.Open(Local(shop).toStdString()));
            local.SetShop(shop);
            Fill(local, 1, 2, 1, 3, QString("ECR ") + shop);
        }
        const TToolRun pushed = rig.Run({"history", "push", "--history", Local(shop)});
        EXPECT_EQ(pushed.exit, 0) << pushed.err.toStdString();
        EXPECT_TRUE(pushed.err.contains("1 reports, 2 journal entries, 1 sales snapshots (3"))
            << pushed.err.toStdString();
    }
    const TToolRun reports = rig.Run({"history", "reports"});
    EXPECT_EQ(reports.exit, 0) << reports.err.toStdString();
    EXPECT_TRUE(reports.out.contains("  North  ECR North  Z REPORT 0"))
        << reports.out.toStdString();
    EXPECT_TRUE(reports.out.contains("  South  ECR South  Z REPORT 0"))
        << reports.out.toStdString();
    const TToolRun journal = rig.Run({"history", "journal", "--json"});
    EXPECT_EQ(journal.Result()["entries"].toInt(), 4) << journal.out.toStdString();
    EXPECT_TRUE(journal.out.contains("\"shop\":\"South\"")) << journal.out.toStdString();
    const TToolRun sales =
        rig.Run({"history", "sales", "--from", "2026-01-01", "--to", "2026-12-31", "--json"});
    EXPECT_EQ(sales.Result()["lines"].toInt(), 3) << sales.out.toStdString();
    EXPECT_TRUE(sales.out.contains("\"quantity\":\"2.000\",\"total\":\"5.00\""))
        << sales.out.toStdString();
    // A server that cannot be reached is told, with its address and no password.
    ASSERT_TRUE(Cluster->Stop());
    const TToolRun down = rig.Run({"history", "push", "--wait", "0", "--history", Local("North")});
    EXPECT_EQ(down.exit, 4);
    EXPECT_TRUE(down.err.contains("The history was not all sent (")) << down.err.toStdString();
    EXPECT_EQ(rig.Run({"history", "reports"}).exit, 4);
}

TEST_F(ServerTest, TheWindowsPushRunsBesideItAndTellsAServerDown) {
    const std::string path = dir.filePath("history.sqlite").toStdString();
    {
        THistoryStore local;
        ASSERT_TRUE(local.Open(path));
        Fill(local, 1, 2, 1, 4);
    }
    std::vector<std::pair<qint64, QString>> told;
    auto waitForPush = [&](size_t count) {
        // Generous: a loaded machine is slow, and a test that waits never flakes.
        QEventLoop loop;
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (told.size() >= count)
                loop.quit();
        });
        poll.start(20);
        if (told.size() < count)
            loop.exec();
        return told.size() >= count;
    };
    {
        THistoryPusher pusher(path, Server(SocketUrl()), "West", 3600);
        QObject::connect(
            &pusher, &THistoryPusher::Pushed,
            [&](qint64 rows, const QString& problem) { told.emplace_back(rows, problem); });
        ASSERT_TRUE(waitForPush(1)) << "pushed at once, without being asked";
        EXPECT_EQ(told[0].second, "");
        EXPECT_EQ(told[0].first, 1 + 2 + 1 + 4);
        EXPECT_EQ(Count("SELECT count(*) FROM sales"), "4");
        ASSERT_TRUE(Cluster->Stop());
        pusher.PushSoon();
        ASSERT_TRUE(waitForPush(2));
        EXPECT_TRUE(told[1].second.contains("cannot be reached")) << told[1].second.toStdString();
    }
}

TEST_F(CliServerTest, ARegisterCommandPushesInTheBackground) {
    IniFile cfg(rig.Path("SYSTEM.CFG"));
    cfg.WriteString("History", "Server", SocketUrl().toStdString());
    cfg.WriteString("History", "Shop", "East");
    ASSERT_TRUE(cfg.Save());
    ASSERT_TRUE(rig.StartSim(QPLU_SIM_PATH, TRegisterState::Default()));
    const TToolRun run = rig.Run({"test", "--history", Local()});
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    rig.StoppedState();
    std::string entries;
    for (int tries = 0; tries < 600 && entries != "1"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        entries = Count("SELECT count(*) FROM journal WHERE shop = 'East' AND result = 'done'");
    }
    EXPECT_EQ(entries, "1") << "the journal entry of the test reached the server";
}
