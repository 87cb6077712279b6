#pragma once

#include "platform/phone/media_picker.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <gtest/gtest.h>

namespace bruneld::test {

// Records what was asked and answers when the test says, as the real pickers do: later, and
// not at all once the asking widget is gone.
class RecordingMediaPicker final : public MediaPicker
{
public:
    enum class Kind { image, video, mediaFiles };
    struct Request
    {
        Kind kind;
        QPointer<QWidget> parent;
        OnePicked one;
        ManyPicked many;
    };

    void pickImage(QWidget *parent, OnePicked done) override
    {
        requests.push_back({Kind::image, parent, std::move(done), {}});
    }
    void pickVideo(QWidget *parent, OnePicked done) override
    {
        requests.push_back({Kind::video, parent, std::move(done), {}});
    }
    void pickMediaFiles(QWidget *parent, ManyPicked done) override
    {
        requests.push_back({Kind::mediaFiles, parent, {}, std::move(done)});
    }

    // Answers the oldest request with one file (or nothing: cancelled).
    void answer(std::optional<PickedMedia> picked)
    {
        ASSERT_FALSE(requests.empty());
        Request request = take();
        ASSERT_TRUE(request.one) << "the oldest request wants several files";
        if (request.parent)
            request.one(std::move(picked));
    }
    void answerMany(std::vector<PickedMedia> picked)
    {
        ASSERT_FALSE(requests.empty());
        Request request = take();
        ASSERT_TRUE(request.many) << "the oldest request wants one file";
        if (request.parent)
            request.many(std::move(picked));
    }

    std::deque<Request> requests;

private:
    Request take()
    {
        Request request = std::move(requests.front());
        requests.pop_front();
        return request;
    }
};

} // namespace bruneld::test
