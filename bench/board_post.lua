-- wrk: each request posts a replay of its own (one self-played game), so
-- every post is verified and stored rather than found again.
local threads = 0
function setup(thread)
  thread:set("thread", threads)
  threads = threads + 1
end
function init(args)
  run = args[1] or tostring(os.time())
  count = 0
end
function request()
  count = count + 1
  local body = "# bench " .. run .. " " .. thread .. " " .. count .. "\ntick 3200\n"
  return wrk.format("POST", "/api/runs?name=Bench", {["Content-Type"] = "text/plain"}, body)
end
