// GMime 3 doing a render's job on a whole mbox archive, the yardstick of
// bench/archive.sh: every mail parsed, every image part decoded and
// written to a file, and every mail written again, envelope line first and
// "From " lines quoted, into an output archive:
//   gmime_archive ARCHIVE OUTDIR OUT.mbox
// It prints "mails=N". GMime does not look for UU pictures inside text.
#include <fcntl.h>
#include <gmime/gmime.h>

#include <cstdio>
#include <string>

namespace {

void WritePicture(GMimeObject* object, const std::string& outdir, long& count) {
  if (!GMIME_IS_PART(object)) return;
  if (!g_mime_content_type_is_type(g_mime_object_get_content_type(object), "image", "*")) return;
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
  if (content == nullptr) return;
  const std::string path = outdir + "/gpic" + std::to_string(count++);
  GMimeStream* out =
      g_mime_stream_fs_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644, nullptr);
  if (out == nullptr) return;
  g_mime_data_wrapper_write_to_stream(content, out);
  g_object_unref(out);
}

void WritePictures(GMimeMessage* message, const std::string& outdir, long& count) {
  GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(message));
  do {
    WritePicture(g_mime_part_iter_get_current(iter), outdir, count);
  } while (g_mime_part_iter_next(iter));
  g_mime_part_iter_free(iter);
}

// The envelope line, the mail with its "From " lines quoted, a blank line.
void WriteEntry(GMimeMessage* message, const char* marker, GMimeStream* out, GMimeStream* quoted) {
  g_mime_stream_write_string(out, marker);
  g_mime_stream_write_string(out, "\n");
  g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, quoted);
  g_mime_stream_flush(quoted);
  g_mime_stream_write_string(out, "\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gmime_archive ARCHIVE OUTDIR OUT.mbox\n");
    return 2;
  }
  g_mime_init();
  GMimeStream* in = g_mime_stream_fs_open(argv[1], O_RDONLY, 0, nullptr);
  GMimeStream* file = g_mime_stream_fs_open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644, nullptr);
  if (in == nullptr || file == nullptr) return 2;
  GMimeStream* out = g_mime_stream_buffer_new(file, GMIME_STREAM_BUFFER_BLOCK_WRITE);
  GMimeStream* quoted = g_mime_stream_filter_new(out);
  GMimeFilter* from = g_mime_filter_from_new(GMIME_FILTER_FROM_MODE_ESCAPE);
  g_mime_stream_filter_add(GMIME_STREAM_FILTER(quoted), from);
  GMimeParser* parser = g_mime_parser_new_with_stream(in);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MBOX);
  long mails = 0;
  long pictures = 0;
  while (!g_mime_parser_eos(parser)) {
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (message == nullptr) break;
    char* marker = g_mime_parser_get_mbox_marker(parser);
    WritePictures(message, argv[2], pictures);
    WriteEntry(message, marker != nullptr ? marker : "From -", out, quoted);
    g_free(marker);
    g_object_unref(message);
    ++mails;
  }
  g_mime_stream_flush(out);
  g_object_unref(parser);
  g_object_unref(from);
  g_object_unref(quoted);
  g_object_unref(out);
  g_object_unref(file);
  g_object_unref(in);
  std::printf("mails=%ld\n", mails);
  return 0;
}
