// Saves the writer profiles round after round, forever; prints "round N" after each full
// round. Usage: host_database_writer <app data folder> <first round>

#include "infrastructure/persistence/host_database.h"
#include "tools/host_database_writer_rounds.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<> writeForever(bruneld::HostDatabase &database, int firstRound)
{
    co_await database.open();
    for (int round = firstRound;; ++round) {
        for (int p = 0; p < bruneld::test::writerProfileCount; ++p) {
            bruneld::Profile profile = bruneld::test::writerProfile(round, p);
            co_await database.saveProfile(std::move(profile));
        }
        std::printf("round %d\n", round);
        std::fflush(stdout);
    }
}

QCoro::Task<> run(bruneld::HostDatabase &database, int firstRound)
{
    try {
        co_await writeForever(database, firstRound);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "writer failed: %s\n", error.what());
        QCoreApplication::exit(2);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <app data folder> <first round>\n", argv[0]);
        return 1;
    }
    bruneld::HostDatabase database(QString::fromLocal8Bit(argv[1]));
    const int firstRound = std::atoi(argv[2]);
    QCoro::Task<> task;
    QTimer::singleShot(0, &application, [&] { task = run(database, firstRound); });
    return application.exec();
}
