/*
 * Plays audio and video with two players: metaMedia loads a document ahead, and when that succeeds
 * slotMetaStateChanged hands the same source to mediaObject, which plays it. The signals of
 * mediaObject then drive the page shown, the control bar, the information table and the outgoing
 * signals. sources and mediaNames run in parallel, and infoHtml is keyed by the same index. The
 * flags playing, paused and stopped are set both by the commands and by the player's reports.
 * deleteMedia() removes both players, and the next addMediaFile() makes new ones.
 */
#include "media/gui/MediaPlay.h"

#include "media/gui/AvCtlForm.h"
#include "media/gui/MediaManager.h"
#include "media/gui/SnapshotSave.h"

#include <QAudioOutput>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QMediaMetaData>
#include <QSlider>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// The label and the value go in as markup, so text from files must be escaped by the caller. Both
// are filled in by one arg() call, so a "%2" inside a label or name is not taken for a place to
// fill.
QString infoRow(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td align=\"right\">%1:&nbsp;&nbsp;</td><td>%2</td></tr>").arg(label, value);
}

// These marks hold the place of facts that become known after the table is built. applyTotalTime
// puts the values in, and setMediaInfo keeps unfilled marks out of sight.
const QString durationMark = QStringLiteral("@DURATION@");
const QString dimensionMark = QStringLiteral("@DIMENSION@");

// The total time each of the source-change and meta-data handlers saw last;
// a player that takes a document of the same length hears no new total, so
// the handler fills it in itself. Shared by every player.
qint64 sourceChangeTotal = -1;
qint64 metaChangeTotal = -1;
bool sourceChangeSeen = false;
bool metaChangeSeen = false;

} // namespace

MediaPlay::MediaPlay(MediaManager *manager, QWidget *parent)
    : QWidget(parent)
    , mediaManager(manager)
{
    setObjectName(QStringLiteral("MediaPlay"));
    setWindowTitle(tr("VXplayer"));
    resize(500, 200);
    setMinimumSize(500, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    avStack = new QStackedWidget(this);
    avStack->setObjectName(QStringLiteral("avStack"));
    avStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(avStack, 0, 0);

    aPage = new QWidget(avStack);
    aPage->setObjectName(QStringLiteral("aPage"));
    auto *aRow = new QHBoxLayout(aPage);
    aRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    aRow->setContentsMargins(0, 0, 0, 0);
    mediaInfo = new QTextBrowser(aPage);
    mediaInfo->setObjectName(QStringLiteral("mediaInfo"));
    mediaInfo->setFrameShape(QFrame::NoFrame);
    // Names and meta data come from files: nothing is fetched or followed.
    mediaInfo->setOpenLinks(false);
    mediaInfo->setOpenExternalLinks(false);
    aRow->addWidget(mediaInfo);
    avStack->addWidget(aPage);

    vPage = new QWidget(avStack);
    vPage->setObjectName(QStringLiteral("vPage"));
    auto *vRow = new QHBoxLayout(vPage);
    vRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    vRow->setContentsMargins(0, 0, 0, 0);
    vFm = new QFrame(vPage);
    vFm->setObjectName(QStringLiteral("vFm"));
    vFm->setFrameShape(QFrame::NoFrame);
    vFm->setFrameShadow(QFrame::Plain);
    vRow->addWidget(vFm);
    avStack->addWidget(vPage);
    // The order in which the pages were added fixes the numbers used throughout: 0 is the
    // information page and 1 is the video page.
    avStack->setCurrentIndex(1);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(207, 207, 207));
    setPalette(pal);
    QPalette black = vFm->palette();
    black.setColor(QPalette::Window, Qt::black);
    vFm->setPalette(black);
    vFm->setAutoFillBackground(true);
    QPalette info = mediaInfo->palette();
    info.setColor(QPalette::Base, Qt::black);
    info.setColor(QPalette::Text, Qt::lightGray);
    mediaInfo->setPalette(info);

    hideTimer = new QTimer(this);
    hideTimer->setSingleShot(true);
    connect(hideTimer, &QTimer::timeout, this, &MediaPlay::slotHideControl);

    // The control bar starts as a child of the information page, and updateControl moves it into
    // the video page and back. The two sliders belong to the bar and are only borrowed here.
    avCtl = new AvCtlForm(mediaInfo);
    seekSlider = avCtl->seekSlider;
    volumeSlider = avCtl->volumeSlider;

    vLayout = new QVBoxLayout(vFm);
    vLayout->setContentsMargins(0, 0, 0, 0);
    vLayout->setSpacing(0);
    videoWidget = new QVideoWidget(vFm);
    videoWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    vLayout->addWidget(videoWidget);

    // The order counts: makePlayers needs the audio output, the video widget and the seek slider,
    // and bindSliders needs the audio output.
    audioOutput = new QAudioOutput(this);
    makePlayers();
    bindSliders();

    connect(avCtl, &AvCtlForm::Play, this, qOverload<>(&MediaPlay::slotPlay));
    connect(avCtl, &AvCtlForm::Stop, this, &MediaPlay::slotStop);
    connect(avCtl, &AvCtlForm::Pause, this, &MediaPlay::slotPause);
    connect(avCtl, &AvCtlForm::Snapshot, this, &MediaPlay::slotSnapshot);
    connect(avCtl, &AvCtlForm::ZoomFit, this, &MediaPlay::FullScreen);
    connect(this, &MediaPlay::PlayingTime, avCtl, &AvCtlForm::slotPlayingTime);

    // The widget filters its own events to learn of Enter, Leave and Hide. Events of the
    // information viewport come through the same filter and are passed on unchanged.
    installEventFilter(this);
    mediaInfo->viewport()->installEventFilter(this);
    setZoomPosition();
    avCtl->hide();
}

MediaPlay::~MediaPlay()
{
    deleteMedia();
}

// Runs in the constructor and again from addMediaFile after deleteMedia() has removed the players.
// The connections below end with the players they start from, so they have to be made anew each
// time.
void MediaPlay::makePlayers()
{
    mediaObject = new QMediaPlayer(this);
    mediaObject->setAudioOutput(audioOutput);
    mediaObject->setVideoOutput(videoWidget);
    // The look-ahead player only loads, but it needs outputs all the same:
    // a stream with nowhere to go fails while it loads, sooner or later
    // depending on how busy the machine is, and a good document would be
    // reported as one that cannot be played. Its outputs are silent and
    // shown nowhere, and it is never played.
    metaMedia = new QMediaPlayer(this);
    // The silent outputs outlive the players, so the second and later runs reuse them.
    if (!silentOutput) {
        silentOutput = new QAudioOutput(this);
        silentOutput->setMuted(true);
        silentSink = new QVideoSink(this);
    }
    metaMedia->setAudioOutput(silentOutput);
    metaMedia->setVideoOutput(silentSink);

    connect(mediaObject, &QMediaPlayer::positionChanged, this, &MediaPlay::slotTick);
    // The seek slider follows the player in milliseconds.
    connect(mediaObject, &QMediaPlayer::durationChanged, seekSlider,
        [this](qint64 total) { seekSlider->setRange(0, int(qMin<qint64>(total, INT_MAX))); });
    connect(mediaObject, &QMediaPlayer::seekableChanged, seekSlider, &QSlider::setEnabled);
    // The slider does not follow while the user holds it, or it would jump back from under the
    // mouse. setValue() does not emit sliderMoved, so following the player causes no seek.
    connect(mediaObject, &QMediaPlayer::positionChanged, seekSlider, [this](qint64 pos) {
        // Sliders take int, while positions are 64-bit milliseconds. The cap of 2,147,483,647 ms
        // is reached after nearly 25 days.
        if (!seekSlider->isSliderDown())
            seekSlider->setValue(int(qMin<qint64>(pos, INT_MAX)));
    });

    // Two sources feed slotStateChanged: the playback state here and the media status below. Qt's
    // values are turned into this class's own State on the way.
    connect(mediaObject, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
        slotStateChanged(s == QMediaPlayer::PlayingState ? PlayingState
                : s == QMediaPlayer::PausedState         ? PausedState
                                                         : StoppedState);
    });
    connect(mediaObject, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        switch (s) {
        case QMediaPlayer::LoadingMedia:
            // slotStateChanged has no case for loading or buffering, so these two reports change
            // nothing there.
            slotStateChanged(LoadingState);
            break;
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::StalledMedia:
            slotStateChanged(BufferingState);
            break;
        case QMediaPlayer::EndOfMedia:
            slotFinished();
            break;
        default:
            break;
        }
    });
    connect(mediaObject, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e) {
        if (e != QMediaPlayer::NoError)
            slotStateChanged(ErrorState);
    });
    connect(mediaObject, &QMediaPlayer::sourceChanged, this, &MediaPlay::slotSourceChanged);
    connect(mediaObject, &QMediaPlayer::hasVideoChanged, this, &MediaPlay::slotHasVideoChanged);
    connect(mediaObject, &QMediaPlayer::durationChanged, this, &MediaPlay::slotTotalTimeChanged);
    connect(mediaObject, &QMediaPlayer::metaDataChanged, this, &MediaPlay::slotMetaDataChanged);

    // Only an error while loading says anything about the document: what
    // the look-ahead player meets after that is its own business.
    connect(metaMedia, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadingMedia) {
            // A new load starts a new verdict. LoadedMedia can be reported again later for the
            // same document, and the flag lets just the first report hand it over.
            metaLoaded = false;
            slotMetaStateChanged(LoadingState);
        } else if (s == QMediaPlayer::LoadedMedia && !metaLoaded) {
            metaLoaded = true;
            slotMetaStateChanged(StoppedState);
        } else if (s == QMediaPlayer::InvalidMedia && !metaLoaded && metaMedia->error() == QMediaPlayer::NoError) {
            // Reached when the media is invalid but no error is set. Where there is an error, the
            // errorOccurred handler below reports it, so the failure is not announced twice.
            slotMetaStateChanged(ErrorState);
        }
    });
    connect(metaMedia, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e) {
        if (e != QMediaPlayer::NoError && !metaLoaded)
            slotMetaStateChanged(ErrorState);
    });
}

void MediaPlay::bindSliders()
{
    // The seek slider moves the player when dragged or clicked; the volume
    // slider runs up to full gain.
    connect(seekSlider, &QSlider::sliderMoved, this, [this](int pos) {
        // The lambda reads mediaObject at the time of the move, so it keeps working after the
        // players are replaced and does nothing while there is none.
        if (mediaObject)
            mediaObject->setPosition(pos);
    });
    connect(seekSlider, &QSlider::actionTriggered, this, [this](int action) {
        // Covers clicks beside the handle and key steps; dragging is left to sliderMoved above.
        // sliderPosition() is read because value() has not changed yet when this signal comes.
        if (mediaObject && action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            mediaObject->setPosition(seekSlider->sliderPosition());
    });
    // Set once by hand, since valueChanged speaks of later changes only. A slider value of 80
    // gives a volume of 0.8.
    audioOutput->setVolume(volumeSlider->value() / 100.0);
    connect(volumeSlider, &QSlider::valueChanged, audioOutput, [this](int v) { audioOutput->setVolume(v / 100.0); });
}

// The flag holds what hasVideoChanged last said, and the player is asked as well, so either one is
// enough.
bool MediaPlay::hasVideo() const
{
    return videoFlag || playerHasVideo();
}

bool MediaPlay::playerHasVideo() const
{
    return mediaObject && mediaObject->hasVideo();
}

// Without video the result is an invalid QSize, which the caller can test with isValid().
QSize MediaPlay::videoSize() const
{
    return hasVideo() ? videoWidget->sizeHint() : QSize(-1, -1);
}

void MediaPlay::setSaveImagePerm(bool allowed)
{
    avCtl->setSaveImagePerm(allowed);
}

bool MediaPlay::addMediaFile(const QString &name, const QString &file)
{
    // Names are unique in the list, which lets indexOf(name) stand for the document. A repeated
    // name counts as success and loads nothing.
    if (mediaNames.contains(name))
        return true;
    if (!mediaManager)
        return false;
    // The manager let go of every document (the study was closed): the
    // next document gets players of its own again.
    if (!mediaObject || !metaMedia) {
        // Both are replaced together, since makePlayers creates the pair. Deleting a null pointer
        // does nothing, so it does not matter which one was missing.
        delete mediaObject;
        delete metaMedia;
        makePlayers();
    }
    mediaManager->setCurrentMedia(name);
    // The first document starts loading at once. Later ones just join the list and wait for
    // playMedia, slotPlay(index) or the next and previous slots.
    const bool first = sources.isEmpty();
    // The two lists grow together; a source without its name at the same index would mislabel the
    // documents after it.
    sources.append(QUrl::fromLocalFile(file));
    mediaNames.append(name);
    if (first && metaMedia)
        metaMedia->setSource(sources.last());
    return true;
}

// Starts the look-ahead load, also for a document already in the list. The playing itself begins
// with slotPlay.
void MediaPlay::playMedia(const QString &name, const QString &file)
{
    addMediaFile(name, file);
    const int index = mediaNames.indexOf(name);
    if (index >= 0 && metaMedia)
        metaMedia->setSource(sources.at(index));
}

// Found by URL rather than kept in a counter, so it follows whatever source the player really has.
// -1 means no player, an empty source or one not in the list, and most slots return early on it.
int MediaPlay::currentIndex() const
{
    if (!mediaObject || mediaObject->source().isEmpty())
        return -1;
    return sources.indexOf(mediaObject->source());
}

// The link between the two players. A source that is no longer listed, as after clear(), is
// ignored.
void MediaPlay::slotMetaStateChanged(MediaPlay::State state)
{
    if (!metaMedia)
        return;
    const int index = sources.indexOf(metaMedia->source());
    if (index < 0)
        return;
    switch (state) {
    // For the look-ahead player stopped means loaded, as it is not played.
    case StoppedState:
    case PausedState:
        mediaObject->setSource(sources.at(index));
        break;
    case ErrorState:
        // The player takes the failing document all the same (it reports
        // its own error), but announces nothing for it.
        handingFailed = true;
        // sourceChanged is emitted within this call, so the flag has to be up just for its length
        // to keep slotSourceChanged quiet.
        mediaObject->setSource(sources.at(index));
        handingFailed = false;
        // Written after the source is handed over, so the error table is the last thing put on the
        // information page here.
        showError(index, metaMedia->errorString());
        avStack->setCurrentIndex(0);
        updateControl(true);
        emit AvAvailable(false);
        break;
    default:
        break;
    }
}

void MediaPlay::slotSourceChanged(const QUrl &source)
{
    const int index = sources.indexOf(source);
    if (sources.isEmpty() || index < 0 || handingFailed)
        return;
    // The playing player has only now received the source, so the facts come from the look-ahead
    // player, which has already read them. slotMetaDataChanged rebuilds the table once the player
    // has its own.
    resolveMediaInfo(index, false);
    const qint64 total = mediaObject->duration();
    // On the very first call the total is compared with itself, so a known length is applied at
    // once. Later, 5000 after 5000 is applied here too, while 8000 after 5000 is left to
    // durationChanged.
    if (!sourceChangeSeen) {
        sourceChangeSeen = true;
        sourceChangeTotal = total;
    }
    if (total > 0 && total == sourceChangeTotal)
        applyTotalTime(total);
    sourceChangeTotal = total;
    showPicturePage();
    emit PlayingTime(QStringLiteral("00:00:00"));
    emit NowPlaying(mediaNames.at(index));
    emit NowPlaying(index);
    emit AvAvailable(true);
}

void MediaPlay::slotMetaDataChanged()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    // This stores a table with fresh marks in place of the filled one, so the length has to be put
    // in again below.
    resolveMediaInfo(index, true);
    const qint64 total = mediaObject->duration();
    if (!metaChangeSeen) {
        metaChangeSeen = true;
        metaChangeTotal = total;
    }
    if (total > 0 && total == metaChangeTotal)
        applyTotalTime(total);
    metaChangeTotal = total;
    // Meta data can arrive in the middle of playing. The bar and the shown name are then brought
    // up to date without touching the playback flags.
    if (mediaObject->playbackState() == QMediaPlayer::PlayingState) {
        updateControl(false);
        emit NowPlaying(mediaNames.at(index));
        emit NowPlaying(index);
    }
}

void MediaPlay::showPicturePage()
{
    const bool video = hasVideo();
    avStack->setCurrentIndex(video ? 1 : 0);
    audioOnly = !video;
}

// Builds the table of one document, stores it with its marks still in and shows it. Name, Title
// and Description keep their rows even when empty; the optional rows appear when they have a
// value.
void MediaPlay::resolveMediaInfo(int index, bool fromPlayer)
{
    if (index < 0 || index >= mediaNames.size())
        return;
    const QMediaMetaData meta = fromPlayer ? mediaObject->metaData() : metaMedia->metaData();
    // Escaped here, so these values go into the table as they are. The title is read without it,
    // because its beginning is tested first, and is escaped when its row is made.
    auto value = [&meta](QMediaMetaData::Key key) { return meta.stringValue(key).toHtmlEscaped(); };

    QString html = QStringLiteral("<table border=0>");
    html += infoRow(tr("Name"), mediaNames.at(index).toHtmlEscaped());
    QString title = meta.stringValue(QMediaMetaData::Title);
    // The manager's own temporary file names say nothing to the user.
    if (title.startsWith(QLatin1String("VXmedia")))
        title.clear();
    html += infoRow(tr("Title"), title.toHtmlEscaped());
    auto optional = [&html](const QString &label, const QString &v) {
        if (!v.isEmpty())
            html += infoRow(label, v);
    };
    optional(tr("Album"), value(QMediaMetaData::AlbumTitle));
    // The contributing artist is preferred, and the album artist stands in when there is none.
    QString artist = value(QMediaMetaData::ContributingArtist);
    if (artist.isEmpty())
        artist = value(QMediaMetaData::AlbumArtist);
    optional(tr("Artist"), artist);
    optional(tr("Genre"), value(QMediaMetaData::Genre));
    html += infoRow(tr("Description"), value(QMediaMetaData::Description));
    optional(tr("Date"), value(QMediaMetaData::Date));
    optional(tr("Track Number"), value(QMediaMetaData::TrackNumber));
    // The whole row is remembered, mark included, so that setMediaInfo can cut out exactly this
    // text while the size is unknown.
    dimensionRow = infoRow(tr("Dimensions"), dimensionMark);
    html += dimensionRow;
    html += infoRow(tr("Duration"), durationMark);
    html += QStringLiteral("</table>");
    infoHtml.insert(index, html);
    setMediaInfo(html);
}

// Shows a copy with the unfilled marks taken out, while the stored table keeps them for
// applyTotalTime. MediaInfo is emitted when the table came without a duration mark, that is, once
// the length is filled in or for an error table, which has no such mark.
void MediaPlay::setMediaInfo(const QString &html)
{
    QString text = html;
    const bool hadDuration = text.contains(durationMark);
    text.replace(durationMark, QString());
    // The table tag stands before the row, so a match lies beyond position 0. Once the size is
    // filled in, the remembered text no longer matches and the row stays.
    if (!dimensionRow.isEmpty() && text.indexOf(dimensionRow) > 0)
        text.remove(dimensionRow);
    mediaInfo->setHtml(text);
    if (!hadDuration) {
        // One line per row: the label, a colon and the value.
        QString plain = mediaInfo->toPlainText();
        plain.replace(QChar(0x00A0), QLatin1Char(' '));
        // Label and value come out as separate lines because they are table cells: "Name:  " and
        // "song" on two lines become "Name: song".
        plain.replace(QStringLiteral(":  \n"), QStringLiteral(": "));
        emit MediaInfo(plain);
    }
}

// Turns milliseconds into hours, minutes, seconds and thousandths: 3725042 gives "01:02:05.042". A
// negative total counts as zero.
QString MediaPlay::durationText(qint64 total)
{
    if (total < 0)
        total = 0;
    return QString::asprintf(
        "%02lld:%02lld:%02lld.%03lld", total / 3600000, (total / 60000) % 60, (total / 1000) % 60, total % 1000);
}

void MediaPlay::slotTotalTimeChanged(qint64 total)
{
    // A new source first resets the length to nothing; that is no length.
    if (total > 0)
        applyTotalTime(total);
}

// Fills the stored table of the current document. A mark disappears once it is replaced, so
// calling this again with the same table changes nothing and shows nothing anew.
void MediaPlay::applyTotalTime(qint64 total)
{
    const int index = currentIndex();
    if (index < 0 || !infoHtml.contains(index))
        return;
    QString html = infoHtml.value(index);
    bool changed = false;
    if (html.contains(durationMark)) {
        html.replace(durationMark, durationText(total));
        infoHtml.insert(index, html);
        changed = true;
    }
    // Asks the player itself and not videoFlag, since the size comes from the video widget. For
    // sound the mark stays in the stored table and setMediaInfo goes on hiding the row.
    if (html.contains(dimensionMark) && playerHasVideo()) {
        const QSize hint = videoWidget->sizeHint();
        html.replace(dimensionMark, QString::asprintf("%dx%d", hint.width(), hint.height()));
        infoHtml.insert(index, html);
        setMediaInfo(html);
    } else if (changed) {
        setMediaInfo(html);
    }
}

// Whole seconds are enough for the clock: 65999 ms shows as "00:01:05".
void MediaPlay::slotTick(qint64 time)
{
    emit PlayingTime(
        QString::asprintf("%02lld:%02lld:%02lld", time / 3600000, (time / 60000) % 60, (time / 1000) % 60));
}

void MediaPlay::slotHasVideoChanged(bool video)
{
    // Stored before hasVideo() is asked, because that answer includes the flag.
    videoFlag = video;
    const bool shown = hasVideo();
    avStack->setCurrentIndex(shown ? 1 : 0);
    avCtl->setVideoMode(shown);
    audioOnly = !shown;
    emit VideoAvailable(videoFlag);
}

QString MediaPlay::codecHint(const QString &file)
{
    // A result of 0 or less covers a name without a dot and one that merely begins with it.
    // "clip.avi" names 'avi' in the hint. The hint is markup, which is why showError escapes the
    // error text but not this.
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return tr("<br>Try installing proper codecs.");
    return tr("<br>Try installing codec for '%1' media.").arg(file.mid(dot + 1).toHtmlEscaped());
}

void MediaPlay::showError(int index, const QString &error)
{
    const QString file = sources.value(index).toLocalFile();
    QString html = QStringLiteral("<table border=0>");
    html += infoRow(tr("Name"), mediaNames.value(index).toHtmlEscaped());
    html += infoRow(tr("Error"), error.toHtmlEscaped() + codecHint(QFileInfo(file).fileName()));
    html += QStringLiteral("</table>");
    // Takes the place of the document's earlier table, so no marks are left for a late length to
    // fill.
    infoHtml.insert(index, html);
    setMediaInfo(html);
}

void MediaPlay::slotStateChanged(MediaPlay::State state)
{
    // Reports that arrive when the player has no listed document, as after clear(), stop here.
    const int index = currentIndex();
    if (index < 0)
        return;
    switch (state) {
    case StoppedState:
        avStack->setCurrentIndex(0);
        // The bar leaves the video page before that page is out of use, so it can be shown over
        // the information page.
        updateControl(true);
        playing = false;
        stopped = true;
        paused = false;
        snapshotReady = false;
        emit SnapshotAvailable(false);
        emit PlayingTime(QStringLiteral("00:00:00"));
        break;
    case PlayingState: {
        const bool video = hasVideo();
        avStack->setCurrentIndex(video ? 1 : 0);
        updateControl(false);
        playing = true;
        stopped = false;
        paused = false;
        audioOnly = !video;
        emit NowPlaying(mediaNames.at(index));
        emit NowPlaying(index);
        // Snapshots are offered for video alone, from the moment it plays.
        if (video) {
            snapshotReady = true;
            emit SnapshotAvailable(true);
        }
        break;
    }
    case PausedState:
        // snapshotReady is left as it was, so a picture can still be saved while the video is
        // paused.
        playing = false;
        stopped = false;
        paused = true;
        break;
    case ErrorState:
        showError(index, mediaObject->errorString());
        avStack->setCurrentIndex(0);
        {
            // Stopping reports a state change of its own; the error has
            // already said all there is.
            const QSignalBlocker block(mediaObject);
            mediaObject->stop();
        }
        updateControl(true);
        playing = false;
        stopped = true;
        paused = false;
        snapshotReady = false;
        videoFlag = false;
        audioOnly = false;
        emit PlayFinished();
        emit VideoAvailable(false);
        emit SnapshotAvailable(false);
        emit PlayingTime(QStringLiteral("00:00:00"));
        emit AvAvailable(false);
        break;
    default:
        break;
    }
}

// Moves the control bar between the video layout and the information page. Its present place is
// read from the layout, so repeated calls with the same wish do nothing. With detach set it leaves
// the video page even when there is video.
void MediaPlay::updateControl(bool detach)
{
    const bool inVideo = vLayout->indexOf(avCtl) >= 0;
    if (detach || !hasVideo()) {
        if (inVideo) {
            vLayout->removeWidget(avCtl);
            // setParent() hides a widget, so the bar has to be shown again below. It has no layout
            // in its new place, hence the positioning by hand in between.
            avCtl->setParent(mediaInfo);
            setZoomPosition();
            avCtl->setVisible(true);
        }
    } else if (!inVideo) {
        // Adding it to the layout also makes it a child of the video frame.
        vLayout->addWidget(avCtl);
    }
}

void MediaPlay::stopSequence()
{
    updateControl(true);
    if (mediaObject)
        mediaObject->stop();
    // Set here as well as in slotStateChanged, which returns early when no listed document is
    // current and would then leave the old flags standing.
    stopped = true;
    playing = false;
    paused = false;
}

void MediaPlay::slotPlay()
{
    if (playing || sources.isEmpty() || !mediaObject)
        return;
    updateControl(false);
    mediaObject->play();
    // Set without waiting for the player's report, so a second click in the meantime is ignored by
    // the test above.
    playing = true;
    paused = false;
    stopped = false;
}

// Works as a switch: a playing document is paused and a paused one goes on. After a stop neither
// branch applies and nothing happens.
void MediaPlay::slotPause()
{
    if (!mediaObject)
        return;
    if (playing) {
        mediaObject->pause();
        paused = true;
        playing = false;
    } else if (paused) {
        mediaObject->play();
        playing = true;
        paused = false;
        stopped = false;
    }
}

void MediaPlay::slotStop()
{
    if (!playing && !paused)
        return;
    stopSequence();
}

void MediaPlay::slotFinished()
{
    // The player may have reported its stop before the end of the media, in which case the bar is
    // already in place and just the player is stopped. PlayFinished goes out either way.
    if (stopped) {
        if (mediaObject)
            mediaObject->stop();
    } else if (playing || paused) {
        stopSequence();
    }
    emit PlayFinished();
}

void MediaPlay::slotNextSource()
{
    if (!metaMedia)
        return;
    const int current = currentIndex();
    // With nothing loaded the first document is chosen. Of three documents, 1 leads to 2, while 2
    // gives 3, which is past the end, and the current one stays.
    const int target = current < 0 ? 0 : current + 1;
    if (target >= sources.size())
        return;
    if (!stopped && (playing || paused))
        stopSequence();
    // The source goes to the look-ahead player, so a document that cannot be loaded shows its
    // error in the same way as the first one.
    metaMedia->setSource(sources.at(target));
}

void MediaPlay::slotPrevSource()
{
    if (!metaMedia)
        return;
    const int current = currentIndex();
    // Covers both the first document, which has none before it, and -1 for no current document.
    if (current <= 0)
        return;
    if (!stopped && (playing || paused))
        stopSequence();
    metaMedia->setSource(sources.at(current - 1));
}

void MediaPlay::slotPlay(int index)
{
    if (!metaMedia || index < 0 || index >= sources.size())
        return;
    // Choosing the document that is already playing does not start it over.
    if (index == currentIndex() && mediaObject->playbackState() == QMediaPlayer::PlayingState)
        return;
    if (!stopped && (playing || paused))
        stopSequence();
    metaMedia->setSource(sources.at(index));
    updateControl(false);
    mediaObject->play();
    playing = true;
    paused = false;
    stopped = false;
}

void MediaPlay::slotSnapshot()
{
    // snapshotReady is true between the start of a video and its stop, error or clear(); a request
    // at another time is dropped quietly.
    if (!snapshotReady || !videoWidget->videoSink())
        return;
    const QSize hint = videoWidget->sizeHint();
    if (hint.width() <= 0 || hint.height() <= 0)
        return;
    // The picture now playing, as the decoder gives it.
    const QImage picture = videoWidget->videoSink()->videoFrame().toImage();
    // No frame has come yet, or it could not be turned into an image.
    if (picture.isNull())
        return;
    saveSnapshotAs(this, picture);
}

void MediaPlay::slotHideControl()
{
    avCtl->hide();
}

void MediaPlay::setZoomPosition()
{
    // Places the bar at the lower edge. With y 0, a height of 200 and a bar of 40 it goes to 159.
    // resizeEvent repeats this because no layout holds the bar on the information page.
    avCtl->move(0, y() + height() - avCtl->height() - 1);
}

void MediaPlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setZoomPosition();
}

bool MediaPlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::Enter:
            // Coming back within the delay keeps the bar on screen.
            hideTimer->stop();
            if (videoFlag || playerHasVideo() || audioOnly)
                avCtl->show();
            break;
        case QEvent::Leave:
            // The bar stays for 1500 ms after the mouse leaves, and then hideTimer takes it away.
            if (avCtl->zoomFm->isVisible())
                hideTimer->start(1500);
            break;
        case QEvent::Hide:
            // Hiding the widget stops playback, so sound does not go on from a page nobody sees.
            if (playing || paused)
                stopSequence();
            break;
        default:
            break;
        }
    }
    // The events are only watched: the base class returns false, so they go on to the widget as
    // usual.
    return QWidget::eventFilter(watched, event);
}

void MediaPlay::clear()
{
    if (!mediaObject || !metaMedia)
        return;
    hideTimer->stop();
    videoFlag = false;
    audioOnly = false;
    snapshotReady = false;
    avStack->setCurrentIndex(0);
    // Stopped before the signals are blocked and the lists emptied, so the report can still find
    // its document and listeners hear that snapshots ended and the clock is back at zero.
    if (playing || paused)
        mediaObject->stop();
    {
        // Emptying the sources would otherwise call the handlers while the names and tables are
        // half gone. The blockers lift at the end of this scope.
        const QSignalBlocker blockPlayer(mediaObject);
        const QSignalBlocker blockMeta(metaMedia);
        mediaInfo->clear();
        infoHtml.clear();
        mediaNames.clear();
        // An empty source makes the player release its file, which the manager may be about to
        // delete.
        mediaObject->setSource(QUrl());
        // The look-ahead player lets go too, so the same file added again
        // is loaded again.
        metaMedia->setSource(QUrl());
        sources.clear();
        playing = false;
        paused = false;
        stopped = true;
    }
}

// Leaves both pointers null, the state in which addMediaFile makes new players and the other slots
// do nothing. A second call, as from the destructor, finds nothing left to delete.
void MediaPlay::deleteMedia()
{
    clear();
    delete mediaObject;
    mediaObject = nullptr;
    delete metaMedia;
    metaMedia = nullptr;
}
