#include "platform/SoundPlayback.h"

#include "platform/Paths.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace {

TSoundBackend* Installed = nullptr;

} // namespace

TMediaSoundBackend::TMediaSoundBackend()
    : output_(std::make_unique<QAudioOutput>()), player_(std::make_unique<QMediaPlayer>())
{
    player_->setAudioOutput(output_.get());
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) {
            ++finished_;
            playedToEnd_ += status == QMediaPlayer::EndOfMedia;
        }
    });
    // A device that fails while playing: the sound ends silently.
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, [this](QMediaPlayer::Error, const QString&) {
        if (player_->mediaStatus() != QMediaPlayer::InvalidMedia)
            ++finished_;
    });
}

TMediaSoundBackend::~TMediaSoundBackend()
{
    player_->stop();
}

void TMediaSoundBackend::Play(const AnsiString& fileName)
{
    player_->stop();
    // The player opens the file it is given by name: it gets the one opened
    // here, a regular file, and never what the name may lead to later.
    sound_ = TNamedFile(fileName, MaxSoundFileBytes);
    if (!sound_.IsOpen())
        return;
    player_->setSource(QUrl::fromLocalFile(sound_.OpenedName()));
    player_->play();
}

void SetSoundBackend(TSoundBackend* backend)
{
    Installed = backend;
}

void PlaySoundFile(const AnsiString& fileName)
{
    if (Installed) {
        Installed->Play(fileName);
        return;
    }
    static TMediaSoundBackend* desktop = new TMediaSoundBackend();   // lives as long as the program
    desktop->Play(fileName);
}
