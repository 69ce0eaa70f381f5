// ProjectError: what is wrong with a project folder or a game being unpacked,
// as one message that names the file, the field and the problem.
#pragma once

#include <stdexcept>
#include <string>

namespace lx {

class ProjectError : public std::runtime_error {
 public:
  // `file` is relative to the project folder (or a path the user gave);
  // `field` is a path inside the file such as "events.step[0].kind", or empty.
  ProjectError(std::string file, std::string field, std::string problem)
      : std::runtime_error(Format(file, field, problem)),
        file_(std::move(file)),
        field_(std::move(field)),
        problem_(std::move(problem)) {}

  const std::string& file() const { return file_; }
  const std::string& field() const { return field_; }
  const std::string& problem() const { return problem_; }

 private:
  static std::string Format(const std::string& file, const std::string& field,
                            const std::string& problem) {
    std::string text = file;
    if (!field.empty()) text += (text.empty() ? "" : ": ") + field;
    if (!text.empty()) text += ": ";
    return text + problem;
  }

  std::string file_;
  std::string field_;
  std::string problem_;
};

}  // namespace lx
