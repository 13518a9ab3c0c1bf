/*
 * Plays one media file at a time through QMediaPlayer, with the picture in a child widget of the
 * caller's window. Open puts a held TNamedFile behind the player as its source, and the other
 * playing calls pass through only while the player has a source it has not refused.
 * CreateMediaPlayer asks the installed factory first and builds the Qt player only when that is
 * empty.
 */
#include "platform/MediaPlayer.h"

#include "platform/NamedFile.h"
#include "platform/Paths.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>

namespace {

class TQtMediaPlayer : public TMediaPlayerControl {
public:
    explicit TQtMediaPlayer(QWidget* videoParent) : video_(new QVideoWidget(videoParent))
    {
        video_->setObjectName("MediaVideo");
        video_->hide();
        player_.setAudioOutput(&output_);
        player_.setVideoOutput(video_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
            // LoadedMedia can come again for the same source, so loaded_ lets OnLoaded run once
            // for each Open.
            if (status == QMediaPlayer::LoadedMedia && !loaded_) {
                loaded_ = true;
                if (OnLoaded)
                    OnLoaded();
            }
        });
        // The widget is the receiver, so the connection ends when the parent deletes it.
        QObject::connect(&player_, &QMediaPlayer::hasVideoChanged, video_, &QWidget::setVisible);
    }
    ~TQtMediaPlayer() override
    {
        player_.stop();
        // The parent frees the video window when it goes first.
        delete video_.data();
    }

    void Open(const AnsiString& fileName) override
    {
        player_.stop();
        loaded_ = false;
        // The old source goes before the assignment to media_ closes its descriptor, and a file
        // that fails to open leaves the source empty, which Opened() reads as no media.
        player_.setSource(QUrl());
        // Played from the file opened here, a regular file (platform/NamedFile.h).
        media_ = TNamedFile(fileName, MaxStreamedFileBytes);
        if (media_.IsOpen())
            player_.setSource(QUrl::fromLocalFile(media_.OpenedName()));
    }
    void Play() override
    {
        if (Opened())
            player_.play();
    }
    void Stop() override
    {
        // QMediaPlayer::stop() would go back to the start; pause() keeps the position.
        if (Opened())
            player_.pause();
    }
    Int64 Position() const override { return Opened() ? player_.position() : 0; }
    void SetPosition(Int64 position) override
    {
        if (Opened())
            player_.setPosition(position);
    }
    Int64 Length() const override { return Opened() ? player_.duration() : 0; }
    void SetDisplayRect(const QRect& rect) override
    {
        if (video_)
            video_->setGeometry(rect);
    }

private:
    bool Opened() const
    {
        return !player_.source().isEmpty() && player_.mediaStatus() != QMediaPlayer::InvalidMedia &&
               player_.mediaStatus() != QMediaPlayer::NoMedia;
    }

    QPointer<QVideoWidget> video_;
    QAudioOutput output_;
    // Declared after output_, so it is destroyed before the output it points to.
    QMediaPlayer player_;
    TNamedFile media_;
    bool loaded_ = false;
};

TMediaPlayerFactory& Factory()
{
    static TMediaPlayerFactory factory;
    return factory;
}

} // namespace

void SetMediaPlayerFactory(TMediaPlayerFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<TMediaPlayerControl> CreateMediaPlayer(QWidget* videoParent)
{
    if (Factory())
        return Factory()(videoParent);
    return std::make_unique<TQtMediaPlayer>(videoParent);
}
