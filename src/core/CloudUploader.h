#pragma once

#include <functional>
#include <string>

// What the save store needs of the account to upload its cloud copy. The account model
// (online/PlayerDataModel) implements it and installs it in the store when it is first made.
class CloudUploader {
public:
    virtual ~CloudUploader() = default;
    // Whether an account is signed in that a copy could go to.
    virtual bool CanUpload() const = 0;
    // Sends the enciphered copy; `accepted` runs once the server has taken it.
    virtual void Upload(const std::string& blob, std::function<void()> accepted) = 0;
};
