// Scraping large pages, as a tile's refresh or a host's press does: the longest stretch the
// calling (GUI) thread was kept from its event loop while the page was fetched, parsed, matched
// and read, and the resident memory once it is done. The page comes from a web server on
// 127.0.0.1 in a thread of its own (a real server is another machine). A 1 ms heartbeat timer
// on the calling thread measures the stretches: the longest gap between two of its ticks.
//
// Run each case in a process of its own for the memory figures (what one case freed but the
// allocator kept would count as the next one's start):
//     build/bench/scraping_page_bench --benchmark_filter=BM_ScrapeOrdinaryPage/cards

#include "platform/memory_release.h"
#include "shared/scraping/scraping.h"

#include "support/local_http_server.h"
#include "support/run_task.h"

#include "event_loop_bench_main.h"
#include "memory_figures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace bruneld;
using bruneld::bench::residentMib;
using namespace std::chrono_literals;

// An ordinary news page: a header, then articles with a picture, a link, a title, a rank and a
// paragraph, until the page reaches `bytes`.
QByteArray ordinaryPage(qsizetype bytes)
{
    QByteArray page = "<!doctype html><html><head><title>News</title><style>.card{margin:0}</style></head><body>"
                      "<header><nav><a href='/'>Home</a> <a href='/world'>World</a></nav>"
                      "<span id='price'>1234.5</span></header><main class='list'>";
    for (int i = 0; page.size() < bytes; ++i) {
        const QByteArray n = QByteArray::number(i);
        page += "<article class='card'><a href='/story/" + n + "'><img src='/pictures/" + n + ".jpg' alt='Story number "
                + n + "' loading='lazy'></a><h2 class='title'>Story number " + n + "</h2><span class='rank'>"
                + QByteArray::number(i % 100) + "</span><p class='meta'>" + QByteArray(180, 'w').replace("wwww", "news")
                + " " + n + "</p><ul><li>one</li><li>two</li></ul>" + "</article>\n";
    }
    return page + "</main></body></html>";
}

QByteArray nestedPage(int depth)
{
    QByteArray page = "<html><body><div id='price'>";
    for (int i = 0; i < depth; ++i)
        page += "<div class='x'>";
    return page + "deep 42</body></html>";
}

// Candidates without a picture or a text of their own, one picture after them all: each looks
// into their common parent and finds it, then gives no card for want of a title.
QByteArray manyCardsPage(int cards)
{
    QByteArray page = "<html><body><section>";
    for (int i = 0; i < cards; ++i)
        page += "<div class='slot' data-n='" + QByteArray::number(i) + "'><i></i><b></b><u></u><s>"
                + QByteArray(60, ' ') + "</s></div>\n";
    return page + "<img src='/last.jpg'></section></body></html>";
}

// One card: a titled picture, then `depth` elements nested around `textBytes` of text; no badge,
// so its search goes through every element.
QByteArray deepCardPage(int depth, int textBytes)
{
    QByteArray page = "<html><body><div class='tile'><img src='/a.jpg' alt='Deep'>";
    for (int i = 0; i < depth; ++i)
        page += "<div>";
    return page + QByteArray(textBytes, 'q') + "</body></html>";
}

// The web server, on a thread of its own.
class PageServer
{
public:
    PageServer()
    {
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context.get(), [this] { m_server = std::make_unique<test::LocalHttpServer>(); },
            Qt::BlockingQueuedConnection);
    }
    ~PageServer()
    {
        QMetaObject::invokeMethod(
            m_context.get(), [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    std::string serve(const QByteArray &path, QByteArray body)
    {
        QMetaObject::invokeMethod(
            m_context.get(), [&] { m_server->route(path, {.body = std::move(body)}); }, Qt::BlockingQueuedConnection);
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port()).arg(QString::fromLatin1(path)).toStdString();
    }

private:
    quint16 m_port()
    {
        quint16 port = 0;
        QMetaObject::invokeMethod(
            m_context.get(), [&] { port = m_server->port(); }, Qt::BlockingQueuedConnection);
        return port;
    }

    QThread m_thread;
    std::unique_ptr<QObject> m_context = [this] {
        auto context = std::make_unique<QObject>();
        context->moveToThread(&m_thread);
        return context;
    }();
    std::unique_ptr<test::LocalHttpServer> m_server;
};

struct Heartbeat
{
    Heartbeat()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        });
        clock.start();
        timer.start(1);
    }
    QTimer timer;
    QElapsedTimer clock;
    double last = 0;
    double longest = 0;
    int ticks = 0;

    // The call's last stretch ends where the task's loop quits: one more tick measures it.
    void finish()
    {
        const int seen = ticks;
        while (ticks == seen)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

enum class Mode { text, cards };

// Fetches the page once per iteration; reports the longest stretch and the memory before and
// after (once the page's worker has finished and handed memory back).
void scrape(benchmark::State &state, const char *name, const QByteArray &page, Mode mode, const std::string &selector,
            const std::string &itemSelector = {})
{
    PageServer server;
    const std::string url = server.serve("/page", page);
    ScrapingSettings settings{.limits = {}, .releaseFreedMemory = &releaseFreedMemory};
    settings.limits.timeLimit = 120s;
    // A first small page: the network stack's own start is not the page's.
    (void)test::runTask(fetchScrapedText(server.serve("/warm", "<p id='x'>1</p>"), "#x", settings), 10s);
    QThreadPool::globalInstance()->waitForDone();
    releaseFreedMemory();
    const double before = residentMib();
    double longest = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        Heartbeat beat;
        if (mode == Mode::cards)
            found = test::runTask(fetchScrapedCards(url, selector, itemSelector, settings), 300s).size();
        else
            found = test::runTask(fetchScrapedText(url, selector, settings), 300s).value_or("").size();
        beat.finish();
        longest = std::max(longest, beat.longest);
    }
    QThreadPool::globalInstance()->waitForDone();
    const double after = residentMib();
    state.counters["page_mib"] = double(page.size()) / (1024.0 * 1024.0);
    state.counters["longest_stretch_ms"] = longest;
    state.counters["rss_before_mib"] = before;
    state.counters["rss_after_mib"] = after;
    state.counters["found"] = double(found);
    std::printf("%s: %.2f MiB page, longest stretch %.1f ms, resident %.1f MiB before, %.1f MiB after\n", name,
                double(page.size()) / (1024.0 * 1024.0), longest, before, after);
}

void BM_ScrapeOrdinaryPage(benchmark::State &state, Mode mode)
{
    scrape(state, mode == Mode::cards ? "ordinary page, cards" : "ordinary page, text",
           ordinaryPage(qsizetype(7.7 * 1024 * 1024)), mode, mode == Mode::cards ? "main" : "#price",
           mode == Mode::cards ? ".card" : "");
}
BENCHMARK_CAPTURE(BM_ScrapeOrdinaryPage, text, Mode::text)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScrapeOrdinaryPage, cards, Mode::cards)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ScrapeNestedPage(benchmark::State &state)
{
    scrape(state, "page nested 50,000 deep", nestedPage(50'000), Mode::text, "#price");
}
BENCHMARK(BM_ScrapeNestedPage)->Iterations(3)->Unit(benchmark::kMillisecond);

// Cards that all give none: the reading goes through every candidate, up to its budget.
void BM_ScrapeManyCandidates(benchmark::State &state)
{
    scrape(state, "4,000 candidates", manyCardsPage(4'000), Mode::cards, "section", ".slot");
}
BENCHMARK(BM_ScrapeManyCandidates)->Iterations(3)->Unit(benchmark::kMillisecond);

// One card nested 7,000 deep (as deep as the parser reads) around 200 KB of text (0.24 MB).
void BM_ScrapeDeepCard(benchmark::State &state)
{
    scrape(state, "one card nested 7,000 deep", deepCardPage(7'000, 200'000), Mode::cards, "", ".tile");
}
BENCHMARK(BM_ScrapeDeepCard)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    keepFreedBlocksReturnable(); // as the phone role's start does
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    return bruneld::bench::runNamedBenchmarks(argc, argv);
}
