// What an overlay over the game screen may ask of the screen beneath it: the
// game screen hands itself to the overlays it opens (the item tutorial, the
// gift packs) through this, so that no overlay knows the screen's class.
#pragma once

#include <string>

class BoardHost {
public:
    // SetShuiJingShuMu: show the stored crystals again; SetDaoJuShuMu: show
    // the stored item counts again.
    virtual void SetShuiJingShuMu() = 0;
    virtual void SetDaoJuShuMu() = 0;
    // OpenUpdateFun: the level's clock starts (or starts again).
    virtual void OpenUpdateFun() = 0;
    // A short notice over the board, gone by itself.
    virtual void showNotice(const std::string& text) = 0;

protected:
    ~BoardHost() = default;
};
