// Streams through FFmpeg: the demuxer reads our byte source through a custom
// AVIOContext, the decoder's frames become stereo float at the stream's own
// rate (the mixer resamples). Mono gives two equal channels; more than two are
// down-mixed by libswresample.
#include <stdint.h>
#include <string.h>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "sound/decode/ByteSource.h"
#include "sound/decode/Decode.h"

namespace sound {
namespace {

// The buffer belongs to the AVIO context afterwards, which may replace it; that is why the
// destructor frees io_->buffer.
const int IoBufferSize = 32 * 1024;

// Open must succeed before Rate or Read mean anything, since it decodes the first frame to learn
// the rate.
class FfmpegStream : public Source {
public:
    explicit FfmpegStream(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
    ~FfmpegStream() override;

    OpenError Open();
    int Rate() const override { return rate_; }
    size_t Read(float* out, size_t frames) override;

private:
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);
    // Decodes the next frame into pending_; false at the end of the stream.
    bool DecodeMore();
    void Convert(const AVFrame* frame);
    bool Downmix(const AVFrame* frame);

    std::unique_ptr<ByteSource> bytes_;
    // Byte offset shared by ReadPacket and Seek.
    uint64_t position_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* swr_ = nullptr;
    // Sample format that swr_ was set up for; -1 before any.
    int swrFormat_ = -1;
    int stream_ = -1;
    int rate_ = 0;
    // Set once the demuxer has nothing more and the decoder has been sent its flush packet.
    bool draining_ = false;
    bool ended_ = false;
    // Interleaved stereo floats of the last decoded frame; pendingAt_ is the float index already
    // handed out.
    std::vector<float> pending_;
    size_t pendingAt_ = 0;
};

// Each free call takes the member's address and nulls it, so members a failed Open left null are
// skipped. The custom AVIO context is freed last, after the input is closed, because libavformat
// does not close custom I/O.
FfmpegStream::~FfmpegStream() {
    swr_free(&swr_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int FfmpegStream::ReadPacket(void* opaque, uint8_t* buffer, int size) {
    FfmpegStream* self = static_cast<FfmpegStream*>(opaque);
    // The end of the data gives AVERROR_EOF and a failed medium gives AVERROR(EIO); position_
    // moves only by what was read.
    if (size <= 0) return 0;
    int64_t n = self->bytes_->ReadAt(self->position_, buffer, static_cast<size_t>(size));
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    self->position_ += static_cast<uint64_t>(n);
    return static_cast<int>(n);
}

int64_t FfmpegStream::Seek(void* opaque, int64_t offset, int whence) {
    FfmpegStream* self = static_cast<FfmpegStream*>(opaque);
    int64_t size = static_cast<int64_t>(self->bytes_->Size());
    // AVSEEK_SIZE asks only for the size, and the position stays where it is.
    if (whence & AVSEEK_SIZE) return size;
    int64_t base;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<int64_t>(self->position_);
            break;
        case SEEK_END:
            base = size;
            break;
        default:
            return -1;
    }
    // Rejects positions below zero and sums that would overflow, so base 100 with offset -200
    // fails. A position past the end is allowed and then reads as end of file.
    if (offset < -base || offset > INT64_MAX - base) return -1;
    self->position_ = static_cast<uint64_t>(base + offset);
    return base + offset;
}

OpenError FfmpegStream::Open() {
    // The libraries' messages would go to the host's stderr; errors are returned.
    av_log_set_level(AV_LOG_QUIET);

    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(IoBufferSize));
    if (!buffer) return OpenError::Memory;
    // Read-only (write flag 0), with no write callback.
    io_ = avio_alloc_context(buffer, IoBufferSize, 0, this, ReadPacket, nullptr, Seek);
    if (!io_) {
        av_free(buffer);
        return OpenError::Memory;
    }
    format_ = avformat_alloc_context();
    if (!format_) return OpenError::Memory;
    format_->pb = io_;
    // Keeps libavformat from closing io_, which the destructor frees.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) return OpenError::Format;
    if (avformat_find_stream_info(format_, nullptr) < 0) return OpenError::Format;

    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    // A file with no audio stream, or none with a decoder, counts as a wrong format.
    if (stream_ < 0 || !decoder) return OpenError::Format;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_) return OpenError::Memory;
    if (avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0)
        return OpenError::Format;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) return OpenError::Format;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return OpenError::Memory;

    // A stream is playable once its first frame decodes; its rate is then known.
    if (!DecodeMore()) return OpenError::Format;
    // The range that Source promises for Rate.
    if (rate_ < 1000 || rate_ > 384000) return OpenError::Format;
    return OpenError::None;
}

// Copies from the decoded frame and decodes more when it runs out; once the stream ends it returns
// fewer frames, then 0 on every later call.
size_t FfmpegStream::Read(float* out, size_t frames) {
    size_t done = 0;
    while (done < frames) {
        if (pendingAt_ >= pending_.size()) {
            if (ended_ || !DecodeMore()) {
                ended_ = true;
                break;
            }
            continue;
        }
        size_t have = (pending_.size() - pendingAt_) / 2;
        size_t n = frames - done < have ? frames - done : have;
        memcpy(out + done * 2, pending_.data() + pendingAt_, n * 2 * sizeof(float));
        pendingAt_ += n * 2;
        done += n;
    }
    return done;
}

// Alternates between taking frames from the decoder and feeding it packets. When the demuxer runs
// out, a null packet starts draining, and from then on anything but a frame ends the stream.
// Frames that convert to nothing are skipped.
bool FfmpegStream::DecodeMore() {
    pending_.clear();
    pendingAt_ = 0;
    for (;;) {
        int got = avcodec_receive_frame(codec_, frame_);
        if (got == 0) {
            // Frames of another rate mid-stream cannot be told to the mixer; stop there.
            if (rate_ == 0) rate_ = frame_->sample_rate;
            if (frame_->sample_rate != rate_) return false;
            Convert(frame_);
            av_frame_unref(frame_);
            if (!pending_.empty()) return true;
            continue;
        }
        // Errors and end of stream from the decoder both end the stream here.
        if (got != AVERROR(EAGAIN) || draining_) return false;
        int read = av_read_frame(format_, packet_);
        if (read < 0) {
            draining_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            // A damaged packet is skipped, as players do; the next may decode.
            avcodec_send_packet(codec_, packet_);
        }
        // Packets of other streams are dropped too; the decoder keeps its own reference to what it
        // was sent.
        av_packet_unref(packet_);
    }
}

// Channel c of a frame as float, written to every second place of out: the
// same conversion the ffmpeg tool's resampler makes.
template <typename T, typename Convert>
void Channel(const AVFrame* frame, int c, int channels, float* out, Convert convert) {
    // Planar frames hold each channel in its own plane with step 1; packed ones interleave, so
    // sample i of channel c sits at i*channels + c. memcpy reads samples that may be unaligned.
    bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
    const uint8_t* base = planar ? frame->extended_data[c] : frame->extended_data[0];
    int step = planar ? 1 : channels;
    int first = planar ? 0 : c;
    for (int i = 0; i < frame->nb_samples; ++i) {
        T value;
        memcpy(&value, base + (static_cast<size_t>(i) * step + first) * sizeof(T), sizeof(T));
        out[2 * i] = convert(value);
    }
}

void ChannelToFloat(const AVFrame* frame, int c, int channels, float* out) {
    // Takes the packed form of the format, so planar and packed variants share a case.
    switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(frame->format))) {
        case AV_SAMPLE_FMT_U8:
            Channel<uint8_t>(frame, c, channels, out,
                             [](uint8_t v) { return (v - 0x80) * (1.0f / (1 << 7)); });
            break;
        case AV_SAMPLE_FMT_S16:
            Channel<int16_t>(frame, c, channels, out,
                             [](int16_t v) { return v * (1.0f / (1 << 15)); });
            break;
        case AV_SAMPLE_FMT_S32:
            Channel<int32_t>(frame, c, channels, out,
                             [](int32_t v) { return v * (1.0f / (1U << 31)); });
            break;
        case AV_SAMPLE_FMT_S64:
            Channel<int64_t>(frame, c, channels, out, [](int64_t v) {
                return static_cast<float>(v * (1.0 / (UINT64_C(1) << 63)));
            });
            break;
        case AV_SAMPLE_FMT_FLT:
            Channel<float>(frame, c, channels, out, [](float v) { return v; });
            break;
        case AV_SAMPLE_FMT_DBL:
            Channel<double>(frame, c, channels, out,
                            [](double v) { return static_cast<float>(v); });
            break;
        default:
            // Formats not listed give silence rather than an error.
            for (int i = 0; i < frame->nb_samples; ++i) out[2 * i] = 0.0f;
            break;
    }
}

void FfmpegStream::Convert(const AVFrame* frame) {
    int channels = frame->ch_layout.nb_channels;
    int count = frame->nb_samples;
    // An empty frame leaves pending_ empty, and DecodeMore skips it.
    if (channels <= 0 || count <= 0) return;
    if (channels > 2) {
        // If the down-mixer cannot be set up, pending_ stays empty and the frame is skipped.
        Downmix(frame);
        return;
    }
    pending_.resize(static_cast<size_t>(count) * 2);
    ChannelToFloat(frame, 0, channels, pending_.data());
    if (channels == 2) {
        ChannelToFloat(frame, 1, channels, pending_.data() + 1);
    } else {
        // Mono: the left sample is copied to the right.
        for (int i = 0; i < count; ++i) pending_[2 * i + 1] = pending_[2 * i];
    }
}

bool FfmpegStream::Downmix(const AVFrame* frame) {
    // Rebuilt when the sample format changes; input and output rates are the same, so only
    // channels and format are converted.
    if (!swr_ || swrFormat_ != frame->format) {
        swr_free(&swr_);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_FLT, frame->sample_rate,
                                const_cast<AVChannelLayout*>(&frame->ch_layout),
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(swr_) < 0) {
            swr_free(&swr_);
            return false;
        }
        swrFormat_ = frame->format;
    }
    pending_.resize(static_cast<size_t>(frame->nb_samples) * 2);
    // Packed float stereo needs a single plane.
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(pending_.data())};
    int n = swr_convert(swr_, outPlanes, frame->nb_samples,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    // swr_convert may give fewer frames than it took, so pending_ is cut to what came back, or
    // emptied on error.
    pending_.resize(n > 0 ? static_cast<size_t>(n) * 2 : 0);
    return n > 0;
}

std::unique_ptr<Source> OpenStream(std::unique_ptr<ByteSource> bytes, OpenError* error) {
    std::unique_ptr<FfmpegStream> stream(new FfmpegStream(std::move(bytes)));
    OpenError result = stream->Open();
    // error gets None on success as well.
    if (error) *error = result;
    if (result != OpenError::None) return nullptr;
    return stream;
}

}  // namespace

std::unique_ptr<Source> OpenStreamFile(const char* path, OpenError* error) {
    std::unique_ptr<ByteSource> bytes = OpenFileBytes(path);
    if (!bytes) {
        // Any failure to open the file is reported as not found.
        if (error) *error = OpenError::FileNotFound;
        return nullptr;
    }
    return OpenStream(std::move(bytes), error);
}

std::unique_ptr<Source> OpenStreamMemory(const void* data, size_t size, OpenError* error) {
    std::unique_ptr<ByteSource> bytes = MemoryBytes(data, size);
    // A null or empty block is reported as a format error.
    if (!bytes || size == 0) {
        if (error) *error = OpenError::Format;
        return nullptr;
    }
    return OpenStream(std::move(bytes), error);
}

}  // namespace sound
