#pragma once

// The face of a phone deck tile whose action names a Rive file: the file read and decoded off
// the GUI thread (regular files of at most 8 MiB only), a small ring while that runs, the
// animation once decoded, and the outlined animation icon when the file is missing, unreadable
// or not decodable. A new path loads again; the earlier load is no longer shown.

#include "features/common/presentation/rive_file_view.h"

#include <QWidget>

#include <memory>

namespace bruneld {

class RiveFilePreview final : public QWidget
{
    Q_OBJECT

public:
    explicit RiveFilePreview(QString path, QWidget *parent = nullptr, RiveDecoderFactory decoderFactory = {});
    ~RiveFilePreview() override;

    void setPath(const QString &path);
    const QString &path() const { return m_load->path(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct RiveFilePreviewParts;

    RiveFileLoad::Phase phase() const { return m_load->phase(); }
    bool showsFallbackIcon() const { return phase() == RiveFileLoad::Phase::failed; }

    void startLoad(const QString &path);

    RiveDecoderFactory m_decoderFactory;
    std::unique_ptr<RiveFileLoad> m_load;
};

} // namespace bruneld
