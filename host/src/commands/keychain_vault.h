#pragma once

#include <QString>

#include "commands/token_vault.h"

namespace korvel::commands {

// The session token in the desktop's credential store (Secret Service on Linux) through QtKeychain, under
// one service and key. There is deliberately no plain-file fallback.
class KeychainVault final : public TokenVault {
  public:
    KeychainVault(QString service, QString key);

    void read(ReadDone done) override;
    void write(const std::string& secret, WriteDone done) override;
    void remove(RemoveDone done) override;

  private:
    QString service_;
    QString key_;
};

}  // namespace korvel::commands
