/*
 * Wires an ActionEngine to doubles that live in memory: SetUp hands them over, useActions fills
 * the one active profile, and outcomeOf presses an action and moves the clock. Started holds the
 * running coroutine, so a test can look at it between start and finish. Automation calls take
 * their time from the clock that also drives the pauses.
 */
#pragma once

// An engine over a manual timer source, the recording automation double, a fake host and a fake
// scraper, with helpers to run an action and read its outcome.

#include "fake_action_engine_host.h"
#include "shared/runtime/timer_source.h"
#include "shared/scraping/scraping.h"
#include "state/engine/action_engine.h"
#include "support/log_capture.h"
#include "support/recording_host_automation.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace bruneld::test {

using namespace std::chrono_literals;

class FakeScraper final : public ActionScraper
{
public:
    std::optional<std::string> text;
    std::vector<ScrapedMediaCard> cards;
    std::optional<std::string> failure;
    std::vector<std::string> requests;

    QCoro::Task<std::optional<std::string>> fetchText(std::string url, std::string selector) override
    {
        // Noted before the failure is thrown, so a failed fetch still shows what was asked for.
        requests.push_back("text " + url + " " + selector);
        if (failure)
            throw ScrapingError(*failure);
        co_return std::optional<std::string>(text);
    }
    QCoro::Task<std::vector<ScrapedMediaCard>> fetchCards(std::string url, std::string selector,
                                                          std::string itemSelector) override
    {
        requests.push_back("cards " + url + " " + selector + " " + itemSelector);
        if (failure)
            throw ScrapingError(*failure);
        co_return std::vector<ScrapedMediaCard>(cards);
    }
};

class ActionEngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto ownedScraper = std::make_unique<FakeScraper>();
        // Taken before the move: the engine owns the scraper from then on, and this pointer is
        // good only while the engine lives.
        scraper = ownedScraper.get();
        engine = std::make_unique<ActionEngine>(host, automation, timers, std::move(ownedScraper));
    }

    void useActions(std::vector<ActionDefinition> actions)
    {
        // The whole list is replaced, so switch states stored by earlier presses are gone too.
        host.hostProfiles = {makeProfile("p1", "Main", std::move(actions))};
        host.activeProfileId = "p1";
    }

    Started<std::string> run(const std::string &actionId, Json runtime = Json::object(), DeviceId device = {})
    {
        return Started<std::string>(engine->executeActionById(actionId, std::nullopt, device, std::move(runtime)));
    }

    // Runs the action with time moving far enough for every pause, and gives its outcome.
    std::string outcomeOf(const std::string &actionId, Json runtime = Json::object(), DeviceId device = {})
    {
        auto started = run(actionId, std::move(runtime), device);
        // The longest key sequence takes 32 × 50 ms = 1.6 s.
        timers.advance(10s);
        return started.outcome();
    }

    // The order matters: automation takes the address of this clock, and the engine, declared
    // after them, is destroyed before the host, automation and timers it was given.
    ManualTimerSource timers;
    RecordingHostAutomation automation{&timers.clock()};
    FakeActionEngineHost host;
    FakeScraper *scraper = nullptr;
    std::unique_ptr<ActionEngine> engine;
    LogCapture log;
};

} // namespace bruneld::test
