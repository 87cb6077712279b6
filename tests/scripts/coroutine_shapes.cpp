// The shapes docs/coroutines.md speaks of, one per run (the first argument), each awaiting QCoro
// tasks that really suspend. Built only with AddressSanitizer: a shape g++ 12 frees twice ends
// with ASan's report, a safe one exits 0.

#include <QCoreApplication>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An aggregate with members that own heap memory, so a second destructor touches freed memory.
struct Settings
{
    // Sixty-four characters do not fit the small buffer inside a std::string of the usual
    // libraries, so the text lies on the heap. A short text would stay inside the object, and
    // destroying it twice could go unnoticed.
    std::string name = std::string(64, 's');
    std::vector<std::string> values = std::vector<std::string>(2, std::string(64, 'v'));
};

Settings makeSettings()
{
    return Settings{};
}

// The parameter is taken by value and read after the suspension, so the coroutine must have kept
// its own good copy. The other take functions do the same with other types.
QCoro::Task<std::size_t> takeText(std::string text)
{
    // Suspends for real, so the caller's temporaries have to survive a return to the event loop.
    co_await QCoro::sleepFor(1ms);
    co_return text.size();
}

QCoro::Task<std::size_t> takeJob(std::function<std::size_t()> job)
{
    co_await QCoro::sleepFor(1ms);
    co_return job();
}

QCoro::Task<std::size_t> takeSettings(Settings settings)
{
    co_await QCoro::sleepFor(1ms);
    co_return settings.name.size();
}

QCoro::Task<std::size_t> takeShared(std::shared_ptr<std::string> text)
{
    co_await QCoro::sleepFor(1ms);
    co_return text->size();
}

// This function and the three after it differ only in how the default argument is written. A
// default argument is evaluated at each call, as a temporary of the caller.
QCoro::Task<std::size_t> braced(Settings settings = {})
{
    co_await QCoro::sleepFor(1ms);
    co_return settings.name.size();
}

QCoro::Task<std::size_t> typed(Settings settings = Settings{})
{
    co_await QCoro::sleepFor(1ms);
    co_return settings.name.size();
}

QCoro::Task<std::size_t> parenthesised(Settings settings = Settings())
{
    co_await QCoro::sleepFor(1ms);
    co_return settings.name.size();
}

QCoro::Task<std::size_t> called(Settings settings = makeSettings())
{
    co_await QCoro::sleepFor(1ms);
    co_return settings.name.size();
}

QCoro::Task<bool> ready()
{
    co_await QCoro::sleepFor(1ms);
    co_return true;
}

// A variable and not a constant, so the conditional expressions below are not constant
// expressions.
bool flag = true;

// The conditional makes its string in the same full expression as the co_await, so that temporary
// lives across the suspension.
QCoro::Task<std::size_t> conditional()
{
    co_return co_await takeText(flag ? std::string(64, 'x') : std::string());
}

// The conditional is finished before the co_await begins; only the named string is moved into the
// call.
QCoro::Task<std::size_t> conditionalNamedFirst()
{
    std::string text = flag ? std::string(64, 'x') : std::string();
    co_return co_await takeText(std::move(text));
}

// The closure is converted to a std::function inside the awaiting expression, so temporaries that
// own the captured string span the suspension.
QCoro::Task<std::size_t> capturingLambda()
{
    co_return co_await takeJob([text = std::string(64, 'l')] { return text.size(); });
}

QCoro::Task<std::size_t> capturingLambdaNamedFirst()
{
    std::function<std::size_t()> job = [text = std::string(64, 'l')] { return text.size(); };
    co_return co_await takeJob(std::move(job));
}

QCoro::Task<std::size_t> bracedRecord()
{
    co_return co_await takeSettings(Settings{});
}

QCoro::Task<std::size_t> parenthesisedRecord()
{
    co_return co_await takeSettings(Settings());
}

QCoro::Task<std::size_t> bracedDefault()
{
    co_return co_await braced();
}

QCoro::Task<std::size_t> typedDefault()
{
    co_return co_await typed();
}

// The call and the co_await are separate statements. The temporary of the default argument is gone
// at the end of the first one, and only the task is alive during the wait.
QCoro::Task<std::size_t> bracedDefaultAwaitedApart()
{
    QCoro::Task<std::size_t> task = braced();
    co_return co_await std::move(task);
}

QCoro::Task<std::size_t> parenthesisedDefault()
{
    co_return co_await parenthesised();
}

QCoro::Task<std::size_t> calledDefault()
{
    co_return co_await called();
}

// Temporaries without a conditional, a closure or an aggregate: a string, then a shared pointer,
// each 64 characters long, 128 together.
QCoro::Task<std::size_t> plainTemporaries()
{
    const std::size_t text = co_await takeText(std::string(64, 't'));
    co_return text + co_await takeShared(std::make_shared<std::string>(64, 't'));
}

QCoro::Task<std::size_t> awaitInCondition()
{
    if (co_await ready())
        co_return std::size_t(1);
    co_return std::size_t(0);
}

QCoro::Task<std::size_t> awaitInNegatedCondition()
{
    if (!co_await ready())
        throw std::runtime_error("not ready");
    co_return std::size_t(1);
}

// The counterpart of the two shapes above: the await ends in a local, and the condition tests only
// that.
QCoro::Task<std::size_t> awaitIntoALocal()
{
    const bool isReady = co_await ready();
    if (isReady)
        co_return std::size_t(1);
    co_return std::size_t(0);
}

// The name is the command line argument that selects the shape, so it must be unique in the table
// and match exactly, spaces included.
struct Shape
{
    const char *name;
    QCoro::Task<std::size_t> (*run)();
};

const Shape shapes[] = {
    {"conditional", conditional},
    {"conditional named first", conditionalNamedFirst},
    {"capturing lambda", capturingLambda},
    {"capturing lambda named first", capturingLambdaNamedFirst},
    {"braced record", bracedRecord},
    {"record with parentheses", parenthesisedRecord},
    {"braced default", bracedDefault},
    {"typed braced default", typedDefault},
    {"braced default awaited apart", bracedDefaultAwaitedApart},
    {"default with parentheses", parenthesisedDefault},
    {"default made by a call", calledDefault},
    {"plain temporaries", plainTemporaries},
    {"await in a condition", awaitInCondition},
    {"await in a negated condition", awaitInNegatedCondition},
    {"await into a local", awaitIntoALocal},
};

} // namespace

// Exit codes tell the outcomes apart: 0 for a shape that finished, 2 for an unknown or absent
// name, 3 for one still running after 10 seconds.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Shape *chosen = nullptr;
    for (const Shape &shape : shapes)
        if (argc > 1 && std::strcmp(shape.name, argv[1]) == 0)
            chosen = &shape;
    if (!chosen) {
        std::fprintf(stderr, "coroutine_shapes: no shape \"%s\"\n", argc > 1 ? argv[1] : "");
        return 2;
    }
    // Started from a timer because a quit before exec would be lost. The resulting number is
    // ignored; only finishing counts.
    QTimer::singleShot(0, &app, [&] { QCoro::connect(chosen->run(), &app, [&](std::size_t) { app.quit(); }); });
    // A shape that never finishes fails too.
    QTimer::singleShot(10000, &app, [&] { app.exit(3); });
    return app.exec();
}
