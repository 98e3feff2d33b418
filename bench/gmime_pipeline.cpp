// The yardstick for the whole pipeline: GMime 3 doing what mime_pipeline
// does with the same generated mails (parse, decode every picture part and
// write it to a file, serialize the message into memory). Same command line
// and output as mime_pipeline (see measure.h). GMime does not look for UU
// blocks inside text, so only the MIME workloads compare.
#include <fcntl.h>
#include <gmime/gmime.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/measure.h"

namespace {

void WritePart(GMimeObject* object, const std::string& outdir, int& count) {
  if (!GMIME_IS_PART(object)) return;
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (!g_mime_content_type_is_type(type, "image", "*")) return;
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
  const std::string path = outdir + "/gpic" + std::to_string(count++);
  GMimeStream* out =
      g_mime_stream_fs_open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644, nullptr);
  if (content == nullptr || out == nullptr) std::exit(3);
  g_mime_data_wrapper_write_to_stream(content, out);
  g_object_unref(out);
}

std::size_t RunOnce(const std::string& path, const std::string& outdir) {
  GMimeStream* file = g_mime_stream_fs_open(path.c_str(), O_RDONLY, 0, nullptr);
  if (file == nullptr) std::exit(2);
  const auto size = static_cast<std::size_t>(g_mime_stream_length(file));
  GMimeParser* parser = g_mime_parser_new_with_stream(file);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  if (message == nullptr) std::exit(3);
  GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(message));
  int count = 0;
  do {
    WritePart(g_mime_part_iter_get_current(iter), outdir, count);
  } while (g_mime_part_iter_next(iter));
  g_mime_part_iter_free(iter);
  GMimeStream* text = g_mime_stream_mem_new();
  g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, text);
  if (static_cast<std::size_t>(g_mime_stream_length(text)) < size / 2)
    std::fprintf(stderr, "short output\n");
  g_object_unref(text);
  g_object_unref(message);
  g_object_unref(parser);
  g_object_unref(file);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  g_mime_init();
  return quendrix::bench::PipelineMain("gmime_pipeline",
                                       std::vector<std::string>(argv + 1, argv + argc), RunOnce);
}
