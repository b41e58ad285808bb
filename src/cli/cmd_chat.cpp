// vigilog-cli chat LOG: the chat rows of SplitChatLine over ChatLines.
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "output/chat.h"

namespace vigilog::cli {

// Registers chat, which loads the log and turns its chat lines into speaker and message rows. It
// prints them as JSON or as tab-separated text.
void AddChatCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd =
      app.add_subcommand("chat", "the chat as speaker and message rows");
  auto log_path = std::make_shared<std::string>();
  cmd->add_option("LOG", *log_path, "server log (.log or .txt)")->required();
  cmd->callback([&common, &exit_code, log_path] {
    RunCommand(exit_code, [&]() -> int {
      const Options options = ReadCliOptions(common);
      const std::optional<LoadResult> r = LoadLog(*log_path, common, options);
      if (!r) return kExitRefused;
      const std::vector<ChatRow> rows = BuildChatRows(r->log.chat_lines);
      if (common.json) {
        nlohmann::json list = nlohmann::json::array();
        for (const ChatRow& row : rows)
          list.push_back({row.speaker, row.message});
        PrintJson(nlohmann::json{{"rows", std::move(list)}});
      } else if (rows.empty()) {
        // When there are no rows, text mode prints kChatEmpty instead of nothing.
        std::cout << kChatEmpty << '\n';
      } else {
        for (const ChatRow& row : rows)
          std::cout << TextValue(row.speaker) << '\t' << TextValue(row.message)
                    << '\n';
      }
      return kExitOk;
    });
  });
}

}  // namespace vigilog::cli
