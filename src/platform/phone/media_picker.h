#pragma once

// The phone's photo, video and media-file pickers behind one seam. Every call returns at once;
// `done` runs later on the GUI thread, and is dropped when `parent` is gone by then.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace bruneld {

struct PickedMedia
{
    QString name{};                // the file's own name, what the host receives
    std::optional<QString> path{}; // where its bytes can be read; some pickers give none

    bool operator==(const PickedMedia &) const = default;
};

class MediaPicker
{
public:
    using OnePicked = std::function<void(std::optional<PickedMedia>)>;
    using ManyPicked = std::function<void(std::vector<PickedMedia>)>;

    // Pictures wider than this reach the caller scaled down to it.
    static constexpr int maxImageWidth = 1920;
    static constexpr int imageQuality = 85;

    virtual ~MediaPicker() = default;

    // One image, at most maxImageWidth wide; nothing when the user cancelled.
    virtual void pickImage(QWidget *parent, OnePicked done) = 0;
    virtual void pickVideo(QWidget *parent, OnePicked done) = 0;
    // Any number of images and videos, their contents not loaded; empty when cancelled.
    virtual void pickMediaFiles(QWidget *parent, ManyPicked done) = 0;

    // QFileDialogs with image, video and media filters; a wide image is scaled on a worker.
    static MediaPicker &desktop();
};

// The picture at `path` as an upload should carry it: when it is wider than maxImageWidth, a
// copy scaled to that width in its own format (JPEG and WebP at imageQuality, PNG lossless)
// written into `folder`; otherwise, or when it cannot be decoded or written, `path` itself.
// Slow for large pictures: call it off the GUI thread.
QString fitPickedImage(const QString &path, const QString &folder);

} // namespace bruneld
